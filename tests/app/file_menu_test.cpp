// The File menu through the shared file dialog: export, import, tree listing, scheme import.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/command_ids.h"
#include "app/ui/win_text.h"
#include "files/file_lock.h"
#include "files/files.h"
#include "gui_harness.h"
#include "store/codec.h"
#include "store/store.h"

namespace tallix::test {
namespace {

using namespace tallix::app;

class FileMenuTest : public ::testing::Test {
 protected:
  FileMenuTest() : app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; }) {
    app.Dialogs().shown.clear();
  }
  MainWindow& W() { return app.Window(); }
  TTallix& Root() { return app.Window().Root(); }
  void Menu(int id, std::optional<std::string> file) {
    app.Dialogs().files.push_back(std::move(file));
    Command(W().Handle(), id);
  }
  THost* AddHost(const std::string& name) {
    auto* host = Root().Add<THost>();
    host->Name = host->Caption = name;
    return host;
  }
  AppUnderTest app;
};

TEST_F(FileMenuTest, ExportThenImportGivesTheTreeBackAndTheDialogKeepsTheName) {
  THost* host = AddHost("pc1");
  host->Enabled = true;
  Root().User = "admin";
  Root().Password = "secret";
  const std::string file = app.Folder().File("tree.txt");
  Menu(kExportOpen, file);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(file, text));
  EXPECT_EQ(text.rfind("object TTallix\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("User = 'admin'"), std::string::npos);
  EXPECT_EQ(text.find("secret"), std::string::npos);

  Root().Clear();
  W().ShowTree(Root());
  Menu(kImportOpen, file);
  ASSERT_EQ(Root().ChildCount(), 1);
  EXPECT_EQ(Root().Child(0)->Name, "pc1");
  EXPECT_EQ(W().TreeView().Count(), 1u);
  // The shared dialog opened the second time with the name chosen the first time.
  ASSERT_EQ(app.Dialogs().fileDialogStarts.size(), 2u);
  EXPECT_EQ(app.Dialogs().fileDialogStarts[0], "");
  EXPECT_EQ(app.Dialogs().fileDialogStarts[1], file);
  EXPECT_TRUE(app.Dialogs().shown.empty());
}

TEST_F(FileMenuTest, ImportRebuildsTheViewEvenWhenCancelledOrFailing) {
  AddHost("a");
  W().ShowTree(Root());
  TTreeCheckListView& tree = W().TreeView();
  tree.SetText(tree.FirstChild(nullptr), "changed in the view only");
  Menu(kImportOpen, std::nullopt);
  EXPECT_EQ(tree.Text(tree.FirstChild(nullptr)), "a");

  // A name that does not exist changes nothing.
  AddHost("b");
  Menu(kImportOpen, app.Folder().File("missing.txt"));
  EXPECT_EQ(Root().ChildCount(), 2);
  EXPECT_EQ(tree.Count(), 2u);
  EXPECT_TRUE(app.Dialogs().shown.empty());
}

TEST_F(FileMenuTest, FailedImportKeepsTheTreeAndSoTheStore) {
  // The store the window would write at close, and a copy of it picked by mistake.
  AddHost("kept")->Enabled = true;
  W().ShowTree(Root());
  const std::string binary = app.Folder().File("copy of db.dat");
  SaveToFile(Root(), binary, true);
  const std::string syntax = app.Folder().File("bad.txt");
  WriteWholeFile(syntax, "object TTallix\r\n  User = \r\nend\r\n");
  const std::string unknown = app.Folder().File("unknown.txt");
  WriteWholeFile(unknown,
                 "object TTallix\r\n  object THost\r\n    Name = 'x'\r\n    Colour = 1\r\n"
                 "  end\r\nend\r\n");
  for (const std::string& file : {binary, syntax, unknown}) {
    app.Dialogs().shown.clear();
    Menu(kImportOpen, file);
    EXPECT_EQ(app.Dialogs().Errors().size(), 1u) << file;
    ASSERT_EQ(Root().ChildCount(), 1) << file;
    EXPECT_EQ(Root().Child(0)->Name, "kept");
    EXPECT_EQ(W().TreeView().Count(), 1u);
  }
  app.Close();
  TTallix stored;
  UseStoreCodec(stored);
  ASSERT_TRUE(LoadFromFile(stored, app.Folder().File("db.dat"), true));
  ASSERT_EQ(stored.ChildCount(), 1);
  EXPECT_EQ(stored.Child(0)->Name, "kept");
}

TEST_F(FileMenuTest, CommandsThatWriteAskWithTheSaveDialog) {
  // The save dialog asks before it replaces a file; import keeps the open dialog.
  AddHost("pc1");
  W().ShowTree(Root());
  Menu(kExportOpen, app.Folder().File("tree.txt"));
  Menu(kSaveTree, app.Folder().File("list.txt"));
  Menu(kImportOpen, app.Folder().File("tree.txt"));
  EXPECT_EQ(app.Dialogs().fileDialogKinds, (std::vector<std::string>{"save", "save", "open"}));
  EXPECT_TRUE(FileExists(app.Folder().File("list.txt")));
  EXPECT_TRUE(app.Dialogs().shown.empty());
}

TEST_F(FileMenuTest, PendingEditWhoseTargetAnImportDestroyedChangesNothing) {
  AddHost("old");
  W().ShowTree(Root());
  W().TreeView().Select(W().TreeView().FirstChild(nullptr));
  Command(W().Handle(), kTreeEdit);
  ASSERT_NE(W().EditTarget(), nullptr);

  TTallix other;
  UseStoreCodec(other);
  auto* host = other.Add<THost>();
  host->Name = host->Caption = "imported";
  const std::string file = app.Folder().File("other.txt");
  ExportToFile(other, file, false);
  Menu(kImportOpen, file);
  EXPECT_EQ(W().EditTarget(), nullptr);

  SetWindowTextW(app.Control(kEditCaption), L"edited");
  Click(app.Control(kAddEditOk));
  ASSERT_EQ(Root().ChildCount(), 1);
  EXPECT_EQ(Root().Child(0)->Caption, "imported");
  EXPECT_EQ(W().TreeView().Text(W().TreeView().FirstChild(nullptr)), "imported");
}

TEST_F(FileMenuTest, SaveTreeWritesTheViewLinesWithTabs) {
  THost* host = AddHost("Сервер");
  auto* item = host->Add<TItem>();
  item->Caption = "BIOS";
  auto* value = item->Add<TValue>();
  value->Caption = "V";
  value->Values.Add("1");
  value->Values.Add("2");
  W().ShowTree(Root());
  const std::string file = app.Folder().File("list.txt");
  Menu(kSaveTree, file);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(file, text));
  // Code page 1251: "Сервер" is D1 E5 F0 E2 E5 F0.
  EXPECT_EQ(text, "\xD1\xE5\xF0\xE2\xE5\xF0\r\n\tBIOS\r\n\t\tV: 1\r\n\t\t\r\n\t\tV: 2\r\n");
  // Cancelled, or confirmed without a name: nothing is written.
  ASSERT_TRUE(DeleteFileW(platform::Wide(file).c_str()));
  Menu(kSaveTree, std::nullopt);
  Menu(kSaveTree, std::string());
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(app.Dialogs().shown.empty());
}

// A Hopvane scheme: a client, a hub (not taken) and a server, Cyrillic in code page 1251.
const char kScheme[] =
    "[main]\r\ncount=3\r\n"
    "[TAdminUnit0]\r\nHost=pc1\r\nCaption=\xC1\xF3\xF5\r\nUnitType=tClient\r\n"
    "[TAdminUnit1]\r\nHost=hub\r\nCaption=Hub\r\nUnitType=tHub\r\n"
    "[TAdminUnit2]\r\nHost=srv\r\nCaption=Server\r\nUnitType=tServer\r\n";

TEST_F(FileMenuTest, SchemeImportReplacesTheHostsByTheUnitsUnchecked) {
  app.Folder().AddCatalogue();
  AddHost("old")->Enabled = true;
  W().ShowTree(Root());
  W().TreeView().Select(W().TreeView().FirstChild(nullptr));
  Command(W().Handle(), kTreeEdit);
  ASSERT_NE(W().EditTarget(), nullptr);

  const std::string file = app.Folder().File("net.hvs");
  WriteWholeFile(file, kScheme);
  Menu(kImportFromHopvane, file);
  EXPECT_TRUE(app.Dialogs().shown.empty());
  // The old host's pending edit went with it.
  EXPECT_EQ(W().EditTarget(), nullptr);
  ASSERT_EQ(Root().ChildCount(), 2);
  EXPECT_EQ(Root().Child(0)->Name, "pc1");
  EXPECT_EQ(Root().Child(0)->Caption, "Бух");
  EXPECT_EQ(Root().Child(1)->Name, "srv");
  EXPECT_GT(Root().Child(1)->ChildCount(), 0);  // the catalogue's classes

  TTreeCheckListView& tree = W().TreeView();
  HTREEITEM first = tree.FirstChild(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tree.Text(first), "Бух");
  EXPECT_EQ(tree.Text(tree.NextSibling(first)), "Server");
  for (HTREEITEM host = first; host; host = tree.NextSibling(host)) {
    EXPECT_EQ(tree.StateIndex(host), 1);
    for (HTREEITEM item = tree.FirstChild(host); item; item = tree.NextSibling(item))
      EXPECT_EQ(tree.StateIndex(item), 1) << tree.Text(item);
  }
  // The shared dialog remembers the scheme's name.
  Menu(kImportFromHopvane, std::nullopt);
  EXPECT_EQ(app.Dialogs().fileDialogStarts.back(), file);
}

TEST_F(FileMenuTest, SchemeImportThatFailsLeavesTheTreeAndShowsWhy) {
  app.Folder().AddCatalogue();
  AddHost("kept");
  W().ShowTree(Root());
  TTreeCheckListView& tree = W().TreeView();

  const std::string bad = app.Folder().File("bad.hvs");
  WriteWholeFile(bad, "[main]\r\ncount=abc\r\n[TAdminUnit0]\r\nHost=x\r\nUnitType=tClient\r\n");
  const std::string missing = app.Folder().File("missing.hvs");
  const std::pair<std::string, std::string> cases[] = {
      {bad, "'abc' is not a valid integer value"},
      {missing, "Файл схемы не найден:\n\r" + missing},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    app.Dialogs().shown.clear();
    tree.SetText(tree.FirstChild(nullptr), "changed in the view only");
    Menu(kImportFromHopvane, file);
    ASSERT_EQ(app.Dialogs().Errors().size(), 1u);
    EXPECT_EQ(app.Dialogs().Errors()[0], message);
    ASSERT_EQ(Root().ChildCount(), 1);
    EXPECT_EQ(Root().Child(0)->Name, "kept");
    // The view is rebuilt from the tree in every case.
    EXPECT_EQ(tree.Count(), 1u);
    EXPECT_EQ(tree.Text(tree.FirstChild(nullptr)), "kept");
  }

  // Cancelled: nothing changes, and the view is rebuilt all the same.
  app.Dialogs().shown.clear();
  tree.SetText(tree.FirstChild(nullptr), "changed in the view only");
  Menu(kImportFromHopvane, std::nullopt);
  EXPECT_TRUE(app.Dialogs().shown.empty());
  EXPECT_EQ(Root().ChildCount(), 1);
  EXPECT_EQ(tree.Text(tree.FirstChild(nullptr)), "kept");
}

// A scheme without a unit to take the hosts' place would empty the tree: the window asks.
TEST_F(FileMenuTest, SchemeWithoutUnitsAsksBeforeItEmptiesTheTree) {
  app.Folder().AddCatalogue();
  const std::string unit = "[TAdminUnit0]\r\nHost=x\r\nUnitType=tHub\r\n";
  const std::pair<const char*, std::string> schemes[] = {
      {"count of 0", "[main]\r\ncount=0\r\n"},
      {"negative count", "[main]\r\ncount=-5\r\n[TAdminUnit0]\r\nHost=x\r\nUnitType=tClient\r\n"},
      {"no unit of an accepted type", "[main]\r\ncount=1\r\n" + unit},
  };
  const std::string file = app.Folder().File("empty.hvs");
  for (const auto& [name, scheme] : schemes) {
    SCOPED_TRACE(name);
    WriteWholeFile(file, scheme);
    Root().Clear();
    AddHost("kept");
    W().ShowTree(Root());
    // Cancelled: the tree stays.
    app.Dialogs().shown.clear();
    app.Dialogs().answers.push_back(IDCANCEL);
    Menu(kImportFromHopvane, file);
    ASSERT_EQ(app.Dialogs().shown.size(), 1u);
    const ShownMessage& question = app.Dialogs().shown[0];
    EXPECT_EQ(question.flags & MB_TYPEMASK, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_NE(question.text.find("удалил бы все компьютеры дерева (1)"), std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find(file), std::string::npos) << question.text;
    ASSERT_EQ(Root().ChildCount(), 1);
    EXPECT_EQ(W().TreeView().Count(), 1u);
    // Confirmed: emptied, as asked.
    app.Dialogs().shown.clear();
    app.Dialogs().answers.push_back(IDOK);
    Menu(kImportFromHopvane, file);
    EXPECT_EQ(app.Dialogs().shown.size(), 1u);
    EXPECT_EQ(Root().ChildCount(), 0);
    EXPECT_EQ(W().TreeView().Count(), 0u);
    // A tree without hosts has nothing to lose: no question.
    app.Dialogs().shown.clear();
    Menu(kImportFromHopvane, file);
    EXPECT_TRUE(app.Dialogs().shown.empty());
  }
}

// Drives the real file dialogs from a second thread while the test's thread runs them.
class DialogDriver {
 public:
  // The visible dialog window of this process other than `other`, once it has controls.
  static HWND WaitForDialog(HWND other, int timeoutMs = 10000) {
    struct Search {
      HWND other, found;
    } search{other, nullptr};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!search.found && std::chrono::steady_clock::now() < end) {
      EnumWindows(
          [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            wchar_t name[64];
            if (hwnd != s->other && pid == GetCurrentProcessId() && IsWindowVisible(hwnd) &&
                GetClassNameW(hwnd, name, 64) && lstrcmpW(name, L"#32770") == 0 &&
                FindWindowExW(hwnd, nullptr, L"Button", nullptr)) {
              s->found = hwnd;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&search));
      Sleep(20);
    }
    return search.found;
  }
  // Types the name into the dialog's file name box (an edit inside a combo box, the only
  // edit of the dialog) and confirms it.
  static bool ChooseName(HWND dialog, const std::string& name) {
    HWND edit = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM lp) -> BOOL {
          wchar_t cls[64];
          if (!GetClassNameW(child, cls, 64) || lstrcmpiW(cls, L"Edit") != 0) return TRUE;
          *reinterpret_cast<HWND*>(lp) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&edit));
    if (!edit) return false;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(platform::Wide(name).c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    return true;
  }
};

TEST(FileDialogs, SaveDialogAsksBeforeReplacingAFileAndTheOpenDialogDoesNot) {
  TempFolder folder;
  const std::string existing = folder.File("tree.txt");
  WriteWholeFile(existing, "old");
  WinDialogs dialogs;
  for (int answer : {IDNO, IDYES}) {
    std::string question;
    std::thread driver([&] {
      HWND dialog = DialogDriver::WaitForDialog(nullptr);
      if (!dialog || !DialogDriver::ChooseName(dialog, existing)) {
        if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      HWND box = DialogDriver::WaitForDialog(dialog);
      if (!box) return;
      question = StaticTexts(box);
      PostMessageW(box, WM_COMMAND, answer, 0);
      if (answer == IDNO) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    std::string name;
    const bool chosen = dialogs.SaveFile(nullptr, name);
    driver.join();
    // A question came up before the name was taken (Wine's does not repeat the name).
    EXPECT_FALSE(question.empty());
    EXPECT_EQ(chosen, answer == IDYES);
    if (chosen) {
      EXPECT_EQ(name, existing);
    }
  }

  std::string question = "none";
  std::thread driver([&] {
    HWND dialog = DialogDriver::WaitForDialog(nullptr);
    if (dialog && DialogDriver::ChooseName(dialog, existing)) {
      HWND box = DialogDriver::WaitForDialog(dialog, 1000);
      if (box) {
        question = StaticTexts(box);
        PostMessageW(box, WM_COMMAND, IDYES, 0);
      }
    }
  });
  std::string name;
  EXPECT_TRUE(dialogs.OpenFile(nullptr, name));
  driver.join();
  EXPECT_EQ(question, "none");
  EXPECT_EQ(name, existing);
}

TEST(StoreLock, WindowDoesNotStartOnAStoreThatAnotherWriterHolds) {
  TempFolder folder;
  const std::string store = folder.File("db.dat");
  WriteWholeFile(store, "kept as it is");
  ScriptedDialogs dialogs;
  std::string message;
  {
    FileLock other = LockStore(store);
    MainWindowOptions options;
    options.dataFolder = folder.Path();
    options.dialogs = &dialogs;
    options.quitOnClose = false;
    try {
      MainWindow window(std::move(options));
      ADD_FAILURE() << "started";
    } catch (const Exception& e) {
      message = e.what();
    }
  }
  EXPECT_EQ(message.rfind("Файл базы Tallix занят: " + store, 0), 0u) << message;
  EXPECT_NE(message.find(DescribeHolder(ThisProcessAsHolder())), std::string::npos) << message;
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(CountWindowsOfClass(kWindowClass), 0);
  std::string data;
  ASSERT_TRUE(ReadWholeFile(store, data));
  EXPECT_EQ(data, "kept as it is");

  // Once the other writer has gone, the window starts and holds the store itself.
  AppUnderTest app({}, {}, &folder);
  EXPECT_THROW(LockStore(store), EFileLocked);
}

TEST_F(FileMenuTest, ExportToAFolderThatCannotHoldTheFileReportsTheError) {
  Menu(kExportOpen, app.Folder().File("no such folder\\tree.txt"));
  ASSERT_EQ(app.Dialogs().Errors().size(), 1u);
  EXPECT_EQ(app.Dialogs().Errors()[0].rfind("Cannot create file", 0), 0u)
      << app.Dialogs().Errors()[0];
}

}  // namespace
}  // namespace tallix::test
