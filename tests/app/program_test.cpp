// Tallix.exe itself: one copy at a time, and the close of the real program writes the store.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/ui/win_text.h"
#include "files/file_lock.h"
#include "files/files.h"
#include "gui_harness.h"
#include "run_ctl.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix::test {
namespace {

struct Process {
  PROCESS_INFORMATION info{};
  ~Process() {
    if (info.hProcess) {
      if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 1);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
};

bool Launch(const std::string& exe, Process& p) {
  std::wstring command = L"\"" + platform::Wide(exe) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &p.info) != FALSE;
}

TEST(Program, SecondCopyEndsAndTheFirstKeepsItsOneWindow) {
  TempFolder folder;
  const std::string exe = folder.File("Tallix.exe");
  ASSERT_TRUE(CopyFileW(L"Tallix.exe", platform::Wide(exe).c_str(), FALSE));
  folder.AddCatalogue();
  {
    TTallix root;
    UseStoreCodec(root);
    auto* host = root.Add<THost>();
    host->Name = host->Caption = "kept";
    SaveToFile(root, folder.File("db.dat"), true);
  }
  ASSERT_EQ(CountWindowsOfClass(app::kWindowClass), 0);

  Process first;
  ASSERT_TRUE(Launch(exe, first));
  ASSERT_TRUE(PumpUntil([] { return FindWindowW(app::kWindowClass, nullptr) != nullptr; }, 20000));

  Process second;
  ASSERT_TRUE(Launch(exe, second));
  ASSERT_EQ(WaitForSingleObject(second.info.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(second.info.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(CountWindowsOfClass(app::kWindowClass), 1);
  EXPECT_EQ(WaitForSingleObject(first.info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // The close button's path: the store is written and the program ends by itself.
  DeleteFileW(platform::Wide(folder.File("db.dat")).c_str());
  PostMessageW(FindWindowW(app::kWindowClass, nullptr), WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(first.info.hProcess, 20000), WAIT_OBJECT_0);
  GetExitCodeProcess(first.info.hProcess, &code);
  EXPECT_EQ(code, 0u);
  TTallix stored;
  UseStoreCodec(stored);
  ASSERT_TRUE(LoadFromFile(stored, folder.File("db.dat"), true));
  ASSERT_EQ(stored.ChildCount(), 1);
  EXPECT_EQ(stored.Child(0)->Name, "kept");
}

void WriteStore(const std::string& path, const std::string& hostName) {
  TTallix root;
  UseStoreCodec(root);
  auto* host = root.Add<THost>();
  host->Name = host->Caption = hostName;
  SaveToFile(root, path, true);
}

std::string ReadFile(const std::string& path) {
  std::string data;
  EXPECT_TRUE(ReadWholeFile(path, data)) << path;
  return data;
}

TEST(Program, RunningWindowHoldsTheStoreUntilItEndsEvenWhenKilled) {
  TempFolder folder;
  const std::string exe = folder.File("Tallix.exe");
  ASSERT_TRUE(CopyFileW(L"Tallix.exe", platform::Wide(exe).c_str(), FALSE));
  folder.AddCatalogue();
  const std::string store = folder.File("db.dat");
  WriteStore(store, "window's");
  const std::string before = ReadFile(store);
  const std::string text = folder.File("other.txt");
  WriteWholeFile(text, "object TTallix\r\n  object THost\r\n    Name = 'ctl'\r\n  end\r\nend\r\n");

  Process window;
  ASSERT_TRUE(Launch(exe, window));
  ASSERT_TRUE(PumpUntil([] { return FindWindowW(app::kWindowClass, nullptr) != nullptr; }, 20000));
  // A scheduled survey or import meanwhile would be lost at the window's close: refused.
  const CtlResult refused = RunCtl(folder.Path(), {"import", text, store});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("занят: его пишет Tallix.exe (процесс " +
                             std::to_string(window.info.dwProcessId) + ")"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(store), before);

  // Killed, the window writes nothing and cannot let go itself: the system does.
  ASSERT_TRUE(TerminateProcess(window.info.hProcess, 9));
  ASSERT_EQ(WaitForSingleObject(window.info.hProcess, 10000), WAIT_OBJECT_0);
  const CtlResult taken = RunCtl(folder.Path(), {"import", text, store});
  EXPECT_EQ(taken.status, 0) << taken.err;
  TTallix stored;
  UseStoreCodec(stored);
  ASSERT_TRUE(LoadFromFile(stored, store, true));
  ASSERT_EQ(stored.ChildCount(), 1);
  EXPECT_EQ(stored.Child(0)->Name, "ctl");
}

// The text of the message box that process `pid` shows, closed once read.
std::string TakeMessageBoxOf(DWORD pid) {
  struct Search {
    DWORD pid;
    HWND box;
    std::string text;
  } search{pid, nullptr, {}};
  PumpUntil(
      [&] {
        EnumWindows(
            [](HWND hwnd, LPARAM lp) -> BOOL {
              auto* s = reinterpret_cast<Search*>(lp);
              DWORD owner = 0;
              GetWindowThreadProcessId(hwnd, &owner);
              wchar_t name[64];
              if (owner != s->pid || !IsWindowVisible(hwnd) || !GetClassNameW(hwnd, name, 64) ||
                  lstrcmpW(name, L"#32770") != 0)
                return TRUE;
              // Seen only once it is complete.
              s->text = StaticTexts(hwnd);
              if (s->text.empty()) return TRUE;
              s->box = hwnd;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.box != nullptr;
      },
      20000);
  if (search.box) PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  return search.text;
}

TEST(Program, WindowDoesNotStartWhileAnotherWriterHoldsTheStore) {
  TempFolder folder;
  const std::string exe = folder.File("Tallix.exe");
  ASSERT_TRUE(CopyFileW(L"Tallix.exe", platform::Wide(exe).c_str(), FALSE));
  folder.AddCatalogue();
  const std::string store = folder.File("db.dat");
  WriteStore(store, "kept");
  const std::string before = ReadFile(store);

  const FileLock survey = LockStore(store);  // as a running tallixctl survey holds it
  Process window;
  ASSERT_TRUE(Launch(exe, window));
  const std::string text = TakeMessageBoxOf(window.info.dwProcessId);
  EXPECT_NE(text.find("Файл базы Tallix занят"), std::string::npos) << text;
  EXPECT_NE(text.find(DescribeHolder(ThisProcessAsHolder())), std::string::npos) << text;
  ASSERT_EQ(WaitForSingleObject(window.info.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(window.info.hProcess, &code);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(CountWindowsOfClass(app::kWindowClass), 0);
  EXPECT_EQ(ReadFile(store), before);
}

}  // namespace
}  // namespace tallix::test
