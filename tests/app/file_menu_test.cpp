// The File menu through the shared file dialog: export, import, tree listing, scheme import.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/ui/win_text.h"
#include "files/files.h"
#include "gui_harness.h"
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

  const std::string bad = app.Folder().File("bad.txt");
  WriteWholeFile(bad, "object TTallix\r\n  User = \r\nend\r\n");
  Menu(kImportOpen, bad);
  ASSERT_EQ(app.Dialogs().Errors().size(), 1u);
  EXPECT_NE(app.Dialogs().Errors()[0].find(" on line "), std::string::npos);
  EXPECT_EQ(Root().ChildCount(), 0);  // the hosts went before the text was read
  EXPECT_EQ(tree.Count(), 0u);

  // A name that does not exist changes nothing.
  AddHost("b");
  Menu(kImportOpen, app.Folder().File("missing.txt"));
  EXPECT_EQ(Root().ChildCount(), 1);
  EXPECT_EQ(tree.Count(), 1u);
}

TEST_F(FileMenuTest, PendingEditWhoseTargetAnImportDestroyedChangesNothing) {
  AddHost("old");
  W().ShowTree(Root());
  W().TreeView().Select(W().TreeView().FirstChild(nullptr));
  Command(W().Handle(), kTreeEdit);
  ASSERT_NE(W().EditTarget(), nullptr);

  TTallix other;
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

TEST_F(FileMenuTest, ExportToAFolderThatCannotHoldTheFileReportsTheError) {
  Menu(kExportOpen, app.Folder().File("no such folder\\tree.txt"));
  ASSERT_EQ(app.Dialogs().Errors().size(), 1u);
  EXPECT_EQ(app.Dialogs().Errors()[0].rfind("Cannot create file", 0), 0u)
      << app.Dialogs().Errors()[0];
}

}  // namespace
}  // namespace tallix::test
