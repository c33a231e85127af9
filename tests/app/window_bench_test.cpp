// The window at 1,000 and at 10,000 hosts x 11 classes (4 properties, 2 instances each: about
// 111,000 view lines a thousand hosts): how long each action of an administrator takes, and
// the process's peak memory. Prints the figures; nothing here is a timed assertion, the README
// keeps the figures and their targets.
#include <windows.h>
#include <gtest/gtest.h>
// (needs windows.h first)
#include <commctrl.h>
#include <psapi.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/command_ids.h"
#include "files/files.h"
#include "gui_harness.h"
#include "model/hash.h"
#include "platform/wide.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix::test {
namespace {

using namespace tallix::app;
using Clock = std::chrono::steady_clock;

constexpr int kClasses = 11;
constexpr int kProperties = 4;
constexpr int kInstances = 2;

void BuildLargeTree(TTallix& root, int hosts) {
  for (int h = 0; h < hosts; ++h) {
    auto* host = root.Add<THost>();
    host->Name = "pc-" + std::to_string(h);
    host->Caption = "Компьютер " + std::to_string(h);
    host->Enabled = h % 2 == 0;
    for (int c = 0; c < kClasses; ++c) {
      auto* item = host->Add<TItem>();
      item->Name = "Win32_Class" + std::to_string(c);
      item->Caption = "Класс оборудования " + std::to_string(c);
      item->Enabled = c % 3 == 0;
      for (int v = 0; v < kProperties; ++v) {
        auto* value = item->Add<TValue>();
        value->Name = "Property" + std::to_string(v);
        value->Caption = "Свойство " + std::to_string(v);
        for (int i = 0; i < kInstances; ++i) {
          const std::string line = "значение " + std::to_string(h) + "." + std::to_string(c) + "." +
                                   std::to_string(v) + "." + std::to_string(i) +
                                   " serial 0123456789ABCDEF, firmware version 10.0.19045.3803";
          value->LastValues.Add(line, UniqueStrHash(line, value->LastValues));
          value->Values.Add(line, UniqueStrHash(line, value->Values));
        }
      }
    }
  }
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

int benchHosts = 0;  // of the run under way, for the figures

size_t PeakMemory();

void Print(const char* action, double seconds, const char* goal) {
  std::printf("window at %d hosts: %6.3f s (goal %s)  %s; peak memory so far %.0f MB\n", benchHosts,
              seconds, goal, action, PeakMemory() / 1e6);
  std::fflush(stdout);
}

double FileMegabytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(platform::Wide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return ((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) / 1e6;
}

size_t PeakMemory() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
  return counters.PeakWorkingSetSize;
}

// A moment all processes of the machine share, in seconds.
double MachineSeconds() {
  LARGE_INTEGER now{}, frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

constexpr char kBenchFolderVariable[] = "TALLIX_WINDOW_BENCH_FOLDER";

void RunWindowInThisProcess(const std::string& given, int hosts);

// The files are made here; the window runs in a process of its own, so that its peak memory
// is the window's and the start and the close can be timed from outside as well.
void RunWindowBench(int hosts) {
  benchHosts = hosts;
  if (const char* given = std::getenv(kBenchFolderVariable)) {
    RunWindowInThisProcess(given, hosts);
    return;
  }
  TempFolder folder;
  {
    TTallix root;
    UseStoreCodec(root);
    BuildLargeTree(root, hosts);
    SaveToFile(root, folder.File("db.dat"), true);
    ExportToFile(root, folder.File("tree.txt"), false);
  }
  std::printf("store of %d hosts: %.1f MB, open text form %.1f MB\n", hosts,
              FileMegabytes(folder.File("db.dat")), FileMegabytes(folder.File("tree.txt")));
  std::fflush(stdout);

  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests " +
                         L"--gtest_filter=" + platform::Wide(test->test_suite_name()) + L"." +
                         platform::Wide(test->name());
  SetEnvironmentVariableW(platform::Wide(kBenchFolderVariable).c_str(),
                          platform::Wide(folder.Path()).c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const double spawned = MachineSeconds();
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableW(platform::Wide(kBenchFolderVariable).c_str(), nullptr);
  ASSERT_TRUE(started) << GetLastError();
  WaitForSingleObject(process.hProcess, INFINITE);
  const double ended = MachineSeconds();
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exitCode, 0u);
  std::string moments;
  ASSERT_TRUE(ReadWholeFile(folder.File("moments.txt"), moments));
  double shown = 0, closing = 0;
  ASSERT_EQ(std::sscanf(moments.c_str(), "%lf %lf", &shown, &closing), 2);
  std::printf(
      "window at %d hosts, end to end: %.3f s from starting the process until the window "
      "shows, %.3f s from the close until the process has ended\n",
      hosts, shown - spawned, ended - closing);
}

void RunWindowInThisProcess(const std::string& given, int hosts) {
  TempFolder folder;
  ASSERT_TRUE(CopyFileW(platform::Wide(given + "db.dat").c_str(),
                        platform::Wide(folder.File("db.dat")).c_str(), FALSE));
  const std::string textFile = given + "tree.txt";
  const double store = FileMegabytes(folder.File("db.dat"));
  std::string moments;

  auto start = Clock::now();
  auto app = std::make_unique<AppUnderTest>(nullptr, nullptr, &folder);
  Print("start until the window shows", Seconds(start), "1.5 s");
  moments += std::to_string(MachineSeconds()) + " ";
  MainWindow& w = app->Window();
  ASSERT_EQ(w.Root().ChildCount(), hosts);

  start = Clock::now();
  Command(w.Handle(), kCheckAll);
  Print("\"Отметить все\"", Seconds(start), "0.5 s");
  EXPECT_TRUE(w.Root().Child(hosts - 1)->Child(kClasses - 1)->Enabled);

  start = Clock::now();
  Command(w.Handle(), kUncheckAll);
  Print("\"Снять отметки со всех\"", Seconds(start), "0.5 s");
  EXPECT_FALSE(w.Root().Child(0)->Enabled);

  app->Dialogs().files = {folder.File("listing.txt")};
  start = Clock::now();
  Command(w.Handle(), kSaveTree);
  Print("\"Сохранить дерево\"", Seconds(start), "0.5 s");
  EXPECT_TRUE(FileExists(folder.File("listing.txt")));

  TTreeCheckListView& tree = w.TreeView();
  HTREEITEM middle = tree.FirstChild(nullptr);
  for (int i = 0; i < hosts / 2; ++i) middle = tree.NextSibling(middle);
  tree.Select(middle);
  start = Clock::now();
  Command(w.Handle(), kTreeDelete);
  Print("delete one host", Seconds(start), "0.2 s");
  EXPECT_EQ(w.Root().ChildCount(), hosts - 1);

  start = Clock::now();
  app->Dialogs().files = {textFile};
  Command(w.Handle(), kImportOpen);
  Print("import of the open text form and rebuild", Seconds(start), "2 s");
  EXPECT_EQ(w.Root().ChildCount(), hosts);

  start = Clock::now();
  w.ShowTree(w.Root());
  Print("rebuild of the view (end of a survey)", Seconds(start), "-");

  EXPECT_TRUE(app->Dialogs().Errors().empty());
  // Until the process could end: the store written, the window and the tree released.
  moments += std::to_string(MachineSeconds()) + "\n";
  ASSERT_NO_THROW(ReplaceFileAtomically(given + "moments.txt", moments));
  start = Clock::now();
  app->Close();
  const double closed = Seconds(start);
  EXPECT_TRUE(w.Closed());
  app.reset();
  Print("close, with the store written", Seconds(start), "1 s");
  std::printf("  of which the close sequence %.3f s, releasing window and tree %.3f s\n", closed,
              Seconds(start) - closed);
  std::printf(
      "peak memory of the window's process %.0f MB, %.1f times the store of %.0f MB "
      "(goal 3 times)\n",
      PeakMemory() / 1e6, PeakMemory() / 1e6 / store, store);
}

TEST(WindowBench, ThousandHostsElevenClasses) { RunWindowBench(1000); }

// An import with its rebuild into a window that already shows a large tree: the old tree goes,
// the new one is shown, and the window keeps painting meanwhile (it once stopped for minutes
// while the old tree was being freed).
TEST(WindowScale, ImportIntoALargeTreeKeepsPaintingAndShowsTheNewTree) {
  constexpr int kOld = 4000, kNew = 3000;
  TempFolder folder;
  {
    TTallix root;
    UseStoreCodec(root);
    BuildLargeTree(root, kOld);
    SaveToFile(root, folder.File("db.dat"), true);
    root.Clear();
    BuildLargeTree(root, kNew);
    for (TContainer* host : root.Children()) host->Caption = "Новый " + host->Name;
    ExportToFile(root, folder.File("new.txt"), false);
  }
  AppUnderTest app(nullptr, nullptr, &folder);
  MainWindow& w = app.Window();
  w.Show(SW_SHOWNORMAL);
  TTreeCheckListView& tree = w.TreeView();
  ASSERT_EQ(w.Root().ChildCount(), kOld);
  EXPECT_EQ(tree.Count(), static_cast<size_t>(kOld));  // the hosts; the rest on expansion
  HTREEITEM host = tree.FirstChild(nullptr);
  tree.Expand(host);
  tree.Expand(tree.FirstChild(host));
  tree.Select(tree.FirstChild(tree.FirstChild(host)));
  Pump();

  // Counts the view's paints from the moment another thread has made part of it stale.
  struct Paints {
    std::atomic<bool> stale{false};
    int count = 0;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR data) {
      auto* self = reinterpret_cast<Paints*>(data);
      if (msg == WM_PAINT && self->stale) ++self->count;
      return DefSubclassProc(hwnd, msg, wp, lp);
    }
  } paints;
  SetWindowSubclass(tree.Handle(), Paints::Proc, 1, reinterpret_cast<DWORD_PTR>(&paints));
  std::atomic<bool> importing{true};
  std::thread spoiler([&] {
    Sleep(200);
    InvalidateRect(tree.Handle(), nullptr, TRUE);
    paints.stale = true;
    while (importing) Sleep(10);
  });
  app.Dialogs().files = {folder.File("new.txt")};
  const auto start = Clock::now();
  Command(w.Handle(), kImportOpen);
  const double seconds = Seconds(start);
  const int paintedDuring = paints.count;
  importing = false;
  spoiler.join();
  RemoveWindowSubclass(tree.Handle(), Paints::Proc, 1);
  std::printf("import of %d hosts into a window of %d: %.2f s, %d paints meanwhile\n", kNew, kOld,
              seconds, paintedDuring);

  EXPECT_TRUE(app.Dialogs().Errors().empty());
  ASSERT_EQ(w.Root().ChildCount(), kNew);
  EXPECT_EQ(tree.Count(), static_cast<size_t>(kNew));
  EXPECT_EQ(tree.Text(tree.FirstChild(nullptr)), "Новый pc-0");
  // The import took longer than the spoiler's wait; the view was drawn while it ran.
  if (seconds > 0.5) {
    EXPECT_GE(paintedDuring, 1);
  }
  // Shown and drawn afterwards, nothing left to paint.
  EXPECT_TRUE(IsWindowVisible(tree.Handle()));
  Pump();
  EXPECT_FALSE(GetUpdateRect(tree.Handle(), nullptr, FALSE));
  // The new tree's nodes work as the old ones did.
  HTREEITEM last = tree.FirstChild(nullptr);
  while (tree.NextSibling(last)) last = tree.NextSibling(last);
  tree.Expand(last, true);
  EXPECT_EQ(tree.Data(tree.FirstChild(last)), w.Root().Child(kNew - 1)->Child(0));
  // Each class: its line, and per instance a line of each property, with a blank between.
  const int classLines = 1 + kProperties * kInstances + (kInstances - 1);
  EXPECT_EQ(tree.Count(), static_cast<size_t>(kNew + kClasses * classLines));
}

// About a minute under Wine: run by hand (README, Performance).
TEST(WindowBench, DISABLED_TenThousandHostsElevenClasses) { RunWindowBench(10000); }

}  // namespace
}  // namespace tallix::test
