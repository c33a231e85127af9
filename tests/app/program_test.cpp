// Tallix.exe itself: one copy at a time, and the close of the real program writes the store.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/ui/win_text.h"
#include "files/files.h"
#include "gui_harness.h"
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

}  // namespace
}  // namespace tallix::test
