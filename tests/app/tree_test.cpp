// The equipment tree in the view: building it with its marks, and the popup menu's commands.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "app/command_ids.h"
#include "app/ui/win_text.h"
#include "files/files.h"
#include "gui_harness.h"
#include "model/hash.h"
#include "store/store.h"
#include "tree_builder.h"

namespace tallix::test {
namespace {

using namespace tallix::app;

THost* AddHost(TTallix& root, const std::string& name, bool enabled = false) {
  return testing::AddHost(root, {.name = name, .caption = name, .enabled = enabled});
}

TItem* AddItem(THost& host, const std::string& name, bool enabled = false) {
  return testing::AddClass(host, {.name = name, .caption = name + " caption", .enabled = enabled});
}

// A value with the lines `before` as LastValues and `now` as Values, hashed as a survey does.
TValue* AddValue(TItem& item, const std::string& caption, const std::vector<std::string>& before,
                 const std::vector<std::string>& now) {
  return testing::AddValue(
      item, {.name = caption, .caption = caption, .values = now, .lastValues = before});
}

struct Shown {
  int level;
  std::string text;
  int state;
};

// Every line of the view, with every node expanded (value lines are built on expansion).
std::vector<Shown> ViewLines(TTreeCheckListView& tree) {
  for (HTREEITEM host = tree.FirstChild(nullptr); host; host = tree.NextSibling(host))
    tree.Expand(host, true);
  std::vector<Shown> out;
  for (HTREEITEM node : tree.Nodes()) {
    int level = 0;
    for (HTREEITEM p = tree.Parent(node); p; p = tree.Parent(p)) ++level;
    out.push_back({level, tree.Text(node), tree.StateIndex(node)});
  }
  return out;
}

bool operator==(const Shown& a, const Shown& b) {
  return a.level == b.level && a.text == b.text && a.state == b.state;
}
void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.level << " '" << s.text << "' " << s.state;
}

class TreeTest : public ::testing::Test {
 protected:
  TreeTest()
      : app([](TempFolder& f, ScriptedDialogs& d) {
          f.AddCatalogue();
          d.answers = {IDCANCEL};
        }) {
    app.Dialogs().shown.clear();
  }
  MainWindow& W() { return app.Window(); }
  TTreeCheckListView& Tree() { return app.Window().TreeView(); }
  TTallix& Root() { return app.Window().Root(); }
  HTREEITEM Node(int index) { return Tree().Nodes().at(static_cast<size_t>(index)); }
  void SetEdits(const std::string& caption, const std::string& name,
                const std::string& description) {
    SetWindowTextW(app.Control(kEditCaption), platform::Wide(caption).c_str());
    SetWindowTextW(app.Control(kEditHost), platform::Wide(name).c_str());
    SetWindowTextW(app.Control(kEditDescription), platform::Wide(description).c_str());
  }

  AppUnderTest app;
};

TEST_F(TreeTest, NodesShowStatesAndTheMarksOfChangedLines) {
  THost* off = AddHost(Root(), "off");
  TItem* bios = AddItem(*off, "Win32_BIOS", true);
  // Lines a, b before and a, c, d now: a unchanged, c changed, d added; x, x: the second x is new.
  AddValue(*bios, "V", {"a", "b"}, {"a", "c", "d"});
  AddValue(*bios, "W", {"x"}, {"x", "x"});
  THost* on = AddHost(Root(), "on", true);
  TItem* disk = AddItem(*on, "Win32_LogicalDisk");
  AddValue(*disk, "Empty", {}, {});
  W().ShowTree(Root());

  const std::vector<Shown> expected = {
      {0, "off", 3},  // unchecked host over a checked class: greyed
      {1, "Win32_BIOS caption", 2},
      {2, "V: a", 0},
      {2, "W: x", 0},
      {2, "", 0},
      {2, "V: c", 8},
      {2, "W: x", 6},
      {2, "", 0},
      {2, "V: d", 6},
      {0, "on", 2},
      {1, "Win32_LogicalDisk caption", 1},
  };
  EXPECT_EQ(ViewLines(Tree()), expected);
  EXPECT_EQ(W().IndexOfNodeData(on), 9);
  EXPECT_EQ(W().IndexOfNodeData(disk), 10);
  EXPECT_EQ(W().IndexOfNodeData(nullptr), -1);  // value lines carry no data
  THost stray;
  EXPECT_EQ(W().IndexOfNodeData(&stray), -1);
}

TEST_F(TreeTest, AddCreatesAHostWithTheCatalogueAndSelectsIt) {
  Command(W().Handle(), kTreeAdd);
  EXPECT_TRUE(IsWindowVisible(app.Control(kAddEditPanel)));
  EXPECT_FALSE(IsWindowEnabled(Tree().Handle()));
  EXPECT_EQ(GetFocus(), app.Control(kEditCaption));
  SetEdits("Бухгалтерия", "pc-buh", "второй этаж");
  Click(app.Control(kAddEditOk));

  EXPECT_FALSE(IsWindowVisible(app.Control(kAddEditPanel)));
  EXPECT_TRUE(IsWindowEnabled(Tree().Handle()));
  ASSERT_EQ(Root().ChildCount(), 1);
  THost* host = As<THost>(Root().Child(0));
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->Name, "pc-buh");
  EXPECT_EQ(host->Caption, "Бухгалтерия");
  EXPECT_EQ(host->Description(), "второй этаж");
  EXPECT_FALSE(host->Enabled);
  EXPECT_GT(host->ChildCount(), 0);  // classes from WMI.lst
  EXPECT_EQ(Tree().Data(Tree().Selected()), host);
  EXPECT_EQ(Tree().Text(Tree().Selected()), "Бухгалтерия");
  EXPECT_EQ(W().EditMode(), EditMode::None);
  EXPECT_TRUE(app.Dialogs().shown.empty());
}

TEST_F(TreeTest, AddWithoutCatalogueShowsTheHostAndThenTheError) {
  DeleteFileW(platform::Wide(app.Folder().File("WMI.lst")).c_str());
  Command(W().Handle(), kTreeAdd);
  SetEdits("x", "x", "");
  Click(app.Control(kAddEditOk));
  ASSERT_EQ(Root().ChildCount(), 1);
  EXPECT_EQ(Root().Child(0)->ChildCount(), 0);
  EXPECT_EQ(Tree().Data(Tree().Selected()), Root().Child(0));
  EXPECT_EQ(app.Dialogs().Errors().size(), 1u);
}

TEST_F(TreeTest, EditOfAClassChangesItsNameAndNodeText) {
  THost* host = AddHost(Root(), "h");
  TItem* item = AddItem(*host, "Win32_BIOS");
  item->SetDescription("d");
  W().ShowTree(Root());
  Tree().Expand(Node(0));  // a host's classes are inserted when it is first expanded
  Tree().Select(Node(1));
  Command(W().Handle(), kTreeEdit);
  EXPECT_EQ(WindowText(app.Control(kEditHost)), "Win32_BIOS");
  EXPECT_EQ(WindowText(app.Control(kEditCaption)), "Win32_BIOS caption");
  EXPECT_EQ(WindowText(app.Control(kEditDescription)), "d");
  SetEdits("Процессор", "Win32_Processor", "cpu");
  Click(app.Control(kAddEditOk));
  EXPECT_EQ(item->Name, "Win32_Processor");
  EXPECT_EQ(item->Caption, "Процессор");
  EXPECT_EQ(item->Description(), "cpu");
  EXPECT_EQ(Tree().Text(Node(1)), "Процессор");
}

TEST_F(TreeTest, EditWithNothingSelectedKeepsTheTextsAndChangesNothing) {
  THost* host = AddHost(Root(), "h");
  W().ShowTree(Root());
  Tree().Select(nullptr);
  SetEdits("left over", "y", "z");
  Command(W().Handle(), kTreeEdit);
  EXPECT_EQ(WindowText(app.Control(kEditCaption)), "left over");
  Click(app.Control(kAddEditOk));
  EXPECT_EQ(host->Caption, "h");
  EXPECT_EQ(host->Name, "h");
  EXPECT_EQ(Root().ChildCount(), 1);
}

TEST_F(TreeTest, CancelClosesThePanelWithoutChanges) {
  AddHost(Root(), "h");
  W().ShowTree(Root());
  Tree().Select(Node(0));
  Command(W().Handle(), kTreeEdit);
  SetEdits("new", "new", "new");
  Click(app.Control(kAddEditCancel));
  EXPECT_FALSE(IsWindowVisible(app.Control(kAddEditPanel)));
  EXPECT_TRUE(IsWindowEnabled(Tree().Handle()));
  EXPECT_EQ(Root().Child(0)->Caption, "h");
  EXPECT_EQ(W().EditMode(), EditMode::None);
}

TEST_F(TreeTest, RenameInPlaceSetsTheCaptionOfAHostOnly) {
  THost* host = AddHost(Root(), "h");
  TItem* item = AddItem(*host, "Win32_BIOS");
  AddValue(*item, "V", {}, {"1"});
  W().ShowTree(Root());
  Tree().Expand(Node(0), true);
  for (int index : {0, 2}) {
    Tree().Select(Node(index));
    Command(W().Handle(), kTreeRename);
    HWND edit = TreeView_GetEditControl(Tree().Handle());
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, index == 0 ? L"Сервер" : L"renamed line");
    TreeView_EndEditLabelNow(Tree().Handle(), FALSE);
    Pump();
  }
  EXPECT_EQ(host->Caption, "Сервер");
  EXPECT_EQ(host->Name, "h");
  EXPECT_EQ(Tree().Text(Node(2)), "renamed line");
  W().ShowTree(Root());
  EXPECT_EQ(Tree().Text(Node(2)), "V: 1");  // a value line's new text lasts until a rebuild
}

TEST_F(TreeTest, DeleteRemovesEverySelectedHostAndClass) {
  THost* a = AddHost(Root(), "a");
  AddItem(*a, "A1");
  THost* b = AddHost(Root(), "b");
  AddItem(*b, "B1");
  TItem* b2 = AddItem(*b, "B2");
  AddValue(*b2, "V", {}, {"1"});
  AddHost(Root(), "c");
  W().ShowTree(Root());
  Tree().Expand(Node(0));
  // Nodes: a, A1, b, B1, B2, V: 1, c. Select a, B1 and the value line.
  Tree().Select(Node(0));
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  Tree().Expand(Node(2), true);
  for (int index : {3, 5}) {
    RECT rc{};
    HTREEITEM node = Node(index);
    std::memcpy(&rc, &node, sizeof node);
    SendMessageW(Tree().Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc));
    POINT at{rc.left + 2, (rc.top + rc.bottom) / 2};
    POINT screen = at;
    ClientToScreen(Tree().Handle(), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(Tree().Handle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(at.x, at.y));
    PostMessageW(Tree().Handle(), WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(at.x, at.y));
    Pump(50);
  }
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  ASSERT_EQ(Tree().SelectedNodes().size(), 3u);

  Command(W().Handle(), kTreeDelete);
  ASSERT_EQ(Root().ChildCount(), 2);
  EXPECT_EQ(Root().Child(0), b);
  ASSERT_EQ(b->ChildCount(), 1);
  EXPECT_EQ(b->Child(0), b2);
  EXPECT_EQ((ViewLines(Tree())),
            (std::vector<Shown>{{0, "b", 1}, {1, "B2 caption", 1}, {2, "V: 1", 6}, {0, "c", 1}}));
}

TEST_F(TreeTest, StateIconClicksSwitchHostsAndClassesOnAndOff) {
  THost* host = AddHost(Root(), "h");
  TItem* first = AddItem(*host, "A");
  TItem* second = AddItem(*host, "B");
  W().ShowTree(Root());
  Tree().Expand(Node(0));
  Pump();

  // Checking a class of an unchecked host greys the host and changes no host flag.
  Tree().Select(Node(1));
  ClickStateIcon(Tree(), Node(1));
  EXPECT_TRUE(first->Enabled);
  EXPECT_FALSE(host->Enabled);
  EXPECT_EQ(Tree().StateIndex(Node(0)), 3);

  // The greyed host becomes checked; its classes stay as they are.
  Tree().Select(Node(0));
  ClickStateIcon(Tree(), Node(0));
  EXPECT_TRUE(host->Enabled);
  EXPECT_FALSE(second->Enabled);

  // Unchecking the host passes the state on to every class.
  ClickStateIcon(Tree(), Node(0));
  EXPECT_FALSE(host->Enabled);
  EXPECT_FALSE(first->Enabled);
  EXPECT_FALSE(second->Enabled);

  // And checking it again checks them all.
  ClickStateIcon(Tree(), Node(0));
  EXPECT_TRUE(host->Enabled && first->Enabled && second->Enabled);
}

TEST_F(TreeTest, CheckAllAndUncheckAllFollowThroughToTheFlags) {
  THost* a = AddHost(Root(), "a");
  TItem* a1 = AddItem(*a, "A1", true);
  THost* b = AddHost(Root(), "b", true);
  TItem* b1 = AddItem(*b, "B1");
  W().ShowTree(Root());
  Command(W().Handle(), kCheckAll);
  EXPECT_TRUE(a->Enabled && a1->Enabled && b->Enabled && b1->Enabled);
  Command(W().Handle(), kUncheckAll);
  EXPECT_FALSE(a->Enabled || a1->Enabled || b->Enabled || b1->Enabled);
  for (HTREEITEM node : Tree().Nodes()) EXPECT_EQ(Tree().StateIndex(node), 1);
}

// Past a thousand nodes to change, the view is built again instead: the states, what is
// expanded and what is selected come out as the node-by-node way leaves them.
TEST_F(TreeTest, CheckAllOfManyNodesKeepsTheViewAndShowsEveryState) {
  for (int h = 0; h < 1200; ++h) AddItem(*AddHost(Root(), "h" + std::to_string(h)), "C");
  W().ShowTree(Root());
  TTreeCheckListView& tree = Tree();
  HTREEITEM third = tree.NextSibling(tree.NextSibling(tree.FirstChild(nullptr)));
  tree.Expand(third);
  tree.SetSelection({tree.FirstChild(third)});
  for (const auto& [command, state] : {std::pair{kCheckAll, 2}, std::pair{kUncheckAll, 1}}) {
    Command(W().Handle(), command);
    for (const TContainer* host : Root().Children()) {
      EXPECT_EQ(host->Enabled, state == 2);
      EXPECT_EQ(host->Child(0)->Enabled, state == 2);
    }
    const std::vector<HTREEITEM> nodes = tree.Nodes();
    EXPECT_EQ(nodes.size(), 1201u);  // the hosts, and the class of the one expanded
    for (HTREEITEM node : nodes) EXPECT_EQ(tree.StateIndex(node), state) << tree.Text(node);
    third = tree.NextSibling(tree.NextSibling(tree.FirstChild(nullptr)));
    EXPECT_TRUE(tree.Expanded(third));
    ASSERT_NE(tree.Selected(), nullptr);
    EXPECT_EQ(tree.Selected(), tree.FirstChild(third));
  }
}

// Mended: a class passing its state down used to turn its value lines' change marks into
// check boxes; the lines carry no container and keep their pictures.
TEST_F(TreeTest, ValueLinesKeepTheirMarksWhenTheirClassChanges) {
  THost* host = AddHost(Root(), "h");
  TItem* item = AddItem(*host, "Win32_BIOS", true);
  AddValue(*item, "V", {"a", "b"}, {"a", "c", "d"});
  W().ShowTree(Root());
  const std::vector<Shown> before = ViewLines(Tree());
  ASSERT_EQ(before.size(), 7u);           // h, Win32_BIOS, V: a, "", V: c, "", V: d
  for (int pass = 0; pass < 2; ++pass) {  // unchecked, then checked again
    Tree().Select(Node(1));
    ClickStateIcon(Tree(), Node(1));
  }
  EXPECT_TRUE(item->Enabled);
  Command(W().Handle(), kUncheckAll);
  Command(W().Handle(), kCheckAll);
  std::vector<Shown> after = ViewLines(Tree());
  // The host is checked now; the value lines are as they were.
  EXPECT_EQ(std::vector<Shown>(after.begin() + 2, after.end()),
            std::vector<Shown>(before.begin() + 2, before.end()));
  EXPECT_EQ(after[4].state, 8);
  EXPECT_EQ(after[6].state, 6);
}

TEST_F(TreeTest, RebuildKeepsExpandedNodesSelectionAndScrollPosition) {
  for (int h = 0; h < 40; ++h) {
    THost* host = AddHost(Root(), "host" + std::to_string(h));
    for (int c = 0; c < 3; ++c) {
      TItem* item = AddItem(*host, "C" + std::to_string(c));
      AddValue(*item, "V", {}, {"1", "2"});
    }
  }
  W().ShowTree(Root());
  TTreeCheckListView& tree = Tree();
  auto hostNode = [&](int h) {
    HTREEITEM n = tree.FirstChild(nullptr);
    for (int i = 0; i < h; ++i) n = tree.NextSibling(n);
    return n;
  };
  tree.Expand(hostNode(3));
  HTREEITEM classNode = tree.NextSibling(tree.FirstChild(hostNode(3)));  // C1 of host3
  tree.Expand(classNode);
  tree.Expand(hostNode(30));
  // "V: 1", "", "V: 2": the last line and another host.
  tree.SetSelection({tree.NextSibling(tree.NextSibling(tree.FirstChild(classNode))), hostNode(30)});
  tree.SetFirstVisible(hostNode(20));
  ASSERT_EQ(tree.FirstVisible(), hostNode(20));

  W().ShowTree(Root());  // as at the end of a survey
  EXPECT_TRUE(tree.Expanded(hostNode(3)));
  EXPECT_TRUE(tree.Expanded(tree.NextSibling(tree.FirstChild(hostNode(3)))));
  EXPECT_FALSE(tree.Expanded(tree.FirstChild(hostNode(3))));
  EXPECT_TRUE(tree.Expanded(hostNode(30)));
  EXPECT_FALSE(tree.Expanded(hostNode(4)));
  ASSERT_NE(tree.Selected(), nullptr);
  EXPECT_EQ(tree.Text(tree.Selected()), "V: 2");
  EXPECT_EQ(tree.Parent(tree.Selected()), tree.NextSibling(tree.FirstChild(hostNode(3))));
  const std::vector<HTREEITEM> selected = tree.SelectedNodes();
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[1], hostNode(30));
  EXPECT_EQ(tree.FirstVisible(), hostNode(20));
}

// Value lines not inserted yet (their class was never expanded) count as the lines they are.
TEST_F(TreeTest, IndexOfNodeDataCountsLinesNotInsertedYet) {
  THost* first = AddHost(Root(), "first");
  AddValue(*AddItem(*first, "A"), "V", {}, {"1", "2", "3"});  // 3 lines and 2 separators
  TItem* second = AddItem(*first, "B");
  THost* last = AddHost(Root(), "last");
  W().ShowTree(Root());
  EXPECT_EQ(Tree().Count(), 2u);  // the hosts only
  EXPECT_EQ(W().IndexOfNodeData(second), 7);
  EXPECT_EQ(W().IndexOfNodeData(last), 8);
  Tree().Expand(Node(0));
  EXPECT_EQ(Tree().Count(), 4u);
  EXPECT_EQ(W().IndexOfNodeData(second), 7);
  EXPECT_EQ(W().IndexOfNodeData(last), 8);
  ViewLines(Tree());
  EXPECT_EQ(Tree().Count(), 9u);
  EXPECT_EQ(W().IndexOfNodeData(last), 8);
}

TEST_F(TreeTest, DeletingAHostWithItsOwnClassSelectedDestroysEachOnce) {
  THost* a = AddHost(Root(), "a");
  AddItem(*a, "A1");
  AddItem(*a, "A2");
  THost* b = AddHost(Root(), "b");
  W().ShowTree(Root());
  Tree().Expand(Node(0));
  Tree().SetSelection({Node(2), Node(0), Node(1)});  // A2, a, A1
  Command(W().Handle(), kTreeDelete);
  ASSERT_EQ(Root().ChildCount(), 1);
  EXPECT_EQ(Root().Child(0), b);
  EXPECT_EQ(ViewLines(Tree()), (std::vector<Shown>{{0, "b", 1}}));
  EXPECT_EQ(W().IndexOfNodeData(b), 0);
}

// The keys of the popup menu's commands: Del deletes the selection, F2 renames the caret.
TEST_F(TreeTest, DelDeletesAndF2Renames) {
  AddHost(Root(), "a");
  THost* b = AddHost(Root(), "b");
  W().ShowTree(Root());
  SetFocus(Tree().Handle());
  Tree().Select(Node(0));
  PressKey(Tree().Handle(), VK_DELETE);
  Pump();
  ASSERT_EQ(Root().ChildCount(), 1);
  EXPECT_EQ(Root().Child(0), b);
  EXPECT_EQ(Tree().Count(), 1u);

  Tree().Select(Node(0));
  PressKey(Tree().Handle(), VK_F2);
  Pump();
  HWND edit = TreeView_GetEditControl(Tree().Handle());
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"Склад");
  TreeView_EndEditLabelNow(Tree().Handle(), FALSE);
  Pump();
  EXPECT_EQ(b->Caption, "Склад");
  EXPECT_TRUE(app.Dialogs().shown.empty());
}

// A message box gives the activation back to the main window; the focus goes back to the
// control that had it, not to the window itself.
TEST_F(TreeTest, TheFocusGoesBackToTheTreeAfterAnErrorBox) {
  AddHost(Root(), "a");
  W().ShowTree(Root());
  SetFocus(Tree().Handle());
  // As the system does while the box closes.
  app.Dialogs().whileShown = [&](const ShownMessage&) { SetFocus(W().Handle()); };
  const std::string bad = app.Folder().File("bad.txt");
  ASSERT_NO_THROW(ReplaceFileAtomically(bad, "no tree here"));
  app.Dialogs().files = {bad};
  Command(W().Handle(), kImportOpen);
  ASSERT_EQ(app.Dialogs().Errors().size(), 1u);
  EXPECT_EQ(GetFocus(), Tree().Handle());
}

// In the edit panel Enter presses "ОК" and Esc "Отмена", as the main loop routes them; the
// focus goes back to the tree either way.
TEST_F(TreeTest, EnterAndEscapeInTheEditPanelAndTheFocusAfterIt) {
  THost* host = AddHost(Root(), "h");
  W().ShowTree(Root());
  auto key = [&](HWND to, WPARAM vk) {
    MSG msg{};
    msg.hwnd = to;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    msg.lParam = 1;
    if (!W().PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Pump();
  };
  Tree().Select(Node(0));
  Command(W().Handle(), kTreeEdit);
  SetEdits("через Enter", "h", "");
  key(app.Control(kEditDescription), VK_RETURN);
  EXPECT_FALSE(IsWindowVisible(app.Control(kAddEditPanel)));
  EXPECT_EQ(host->Caption, "через Enter");
  EXPECT_EQ(GetFocus(), Tree().Handle());

  Command(W().Handle(), kTreeEdit);
  SetEdits("отменено", "h", "");
  key(app.Control(kEditCaption), VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(app.Control(kAddEditPanel)));
  EXPECT_EQ(host->Caption, "через Enter");
  EXPECT_EQ(GetFocus(), Tree().Handle());
  EXPECT_EQ(W().EditMode(), EditMode::None);

  // Enter on the focused "Отмена" presses that button.
  Command(W().Handle(), kTreeEdit);
  SetEdits("тоже отменено", "h", "");
  SetFocus(app.Control(kAddEditCancel));
  key(app.Control(kAddEditCancel), VK_RETURN);
  EXPECT_EQ(host->Caption, "через Enter");
  EXPECT_TRUE(app.Dialogs().shown.empty());
}

// Work over a large tree names itself in the title and shows the wait cursor meanwhile; a
// small tree's work is too quick to be worth it.
TEST_F(TreeTest, LongWorkOnALargeTreeShowsAStatusAndTheWaitCursor) {
  struct Titles {
    std::vector<std::string> texts;
    std::vector<bool> waiting;
    int paintedWithStatus = 0;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                 DWORD_PTR data) {
      auto* self = reinterpret_cast<Titles*>(data);
      if (msg == WM_SETTEXT) {
        self->texts.push_back(platform::Narrow(reinterpret_cast<const wchar_t*>(lp)));
        self->waiting.push_back(GetCursor() == LoadCursorW(nullptr, IDC_WAIT));
      }
      if ((msg == WM_PAINT || msg == WM_NCPAINT) && self->texts.size() == 1)
        ++self->paintedWithStatus;
      return DefSubclassProc(hwnd, msg, wp, lp);
    }
  } titles;
  SetWindowSubclass(W().Handle(), Titles::Proc, 1, reinterpret_cast<DWORD_PTR>(&titles));
  AddItem(*AddHost(Root(), "small"), "C");
  W().ShowTree(Root());
  Command(W().Handle(), kCheckAll);
  EXPECT_TRUE(titles.texts.empty());

  for (int h = 0; h < 200; ++h) {
    THost* host = AddHost(Root(), "h" + std::to_string(h));
    for (int c = 0; c < 10; ++c) AddItem(*host, "C" + std::to_string(c));
  }
  W().ShowTree(Root());
  titles.texts.clear();
  titles.waiting.clear();
  Pump();
  InvalidateRect(W().Handle(), nullptr, TRUE);
  Command(W().Handle(), kUncheckAll);
  RemoveWindowSubclass(W().Handle(), Titles::Proc, 1);
  EXPECT_EQ(titles.texts, (std::vector<std::string>{"Tallix - Снятие отметок...", "Tallix"}));
  // Drawn at once: the window was painted after the status came and before the work ended
  // (the dialog that was closed left a part to paint, as the invalidation here does).
  EXPECT_GE(titles.paintedWithStatus, 1);
  ASSERT_FALSE(titles.waiting.empty());
  EXPECT_TRUE(titles.waiting[0]);
  EXPECT_FALSE(Root().Child(100)->Enabled);
}

}  // namespace
}  // namespace tallix::test
