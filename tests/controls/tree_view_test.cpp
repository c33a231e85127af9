#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "controls/tree_check_list_view.h"
#include "memory_tree.h"
#include "rule_cases.h"
#include "test_window.h"

namespace tallix::testing {
namespace {

// A window with the control; every event the control raises is written to `events`.
class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.OnCheck = [this](HTREEITEM n) { Log("+" + tree.Text(n) + State(n)); };
    tree.OnUnCheck = [this](HTREEITEM n) { Log("-" + tree.Text(n) + State(n)); };
    tree.OnClick = [this] { Log("click"); };
    tree.OnKeyDown = [this](WORD key) { Log("key" + std::to_string(key)); };
    tree.OnError = [this](const std::exception& e) { Log(std::string("error:") + e.what()); };
  }

  void Log(const std::string& event) {
    if (!events.empty()) events += ' ';
    events += event;
  }
  std::string State(HTREEITEM n) { return std::to_string(tree.StateIndex(n)); }
  std::string Names(const std::vector<HTREEITEM>& nodes) {
    std::string out;
    for (HTREEITEM n : nodes) out += (out.empty() ? "" : " ") + tree.Text(n);
    return out;
  }
  // The nodes that the native control draws as selected.
  std::string Highlighted() {
    std::vector<HTREEITEM> nodes;
    for (HTREEITEM n : tree.Nodes()) {
      if (TreeView_GetItemState(tree.Handle(), n, TVIS_SELECTED) & TVIS_SELECTED) {
        nodes.push_back(n);
      }
    }
    return Names(nodes);
  }

  TestWindow window;
  TTreeCheckListView& tree = window.Tree();
  std::string events;
};

// ---- the rules through the native control ----

// Each case through the input that reaches it: Space on the selected node, a click on the
// node's state picture (when it has one), or a call of CheckAll / UncheckAll.
enum class Input { Space, Click, Call };

struct NativeCase {
  size_t index;  // in kRuleCases
  Input input;
};

std::vector<NativeCase> NativeCases() {
  std::vector<NativeCase> cases;
  for (size_t i = 0; i < std::size(kRuleCases); ++i) {
    const RuleCase& c = kRuleCases[i];
    std::istringstream action(c.action);
    std::string verb, name;
    action >> verb >> name;
    if (verb == "toggle") {
      cases.push_back({i, Input::Space});
      if (MemoryTree(c.before).Find(name)->state > 0) cases.push_back({i, Input::Click});
    } else if (verb == "checkall" || verb == "uncheckall") {
      cases.push_back({i, Input::Call});
    }
  }
  return cases;
}

void PrintTo(const NativeCase& c, std::ostream* os) { *os << kRuleCases[c.index].what; }

class NativeRulesTest : public TreeViewTest, public ::testing::WithParamInterface<NativeCase> {};

TEST_P(NativeRulesTest, SameAsOnTheMemoryTree) {
  const RuleCase& c = kRuleCases[GetParam().index];
  std::istringstream action(c.action);
  std::string verb, name;
  action >> verb >> name;
  auto nodes = window.Build(c.before);
  tree.SetCheckChildNodes(c.checkChildNodes);
  std::string expected = c.events;
  switch (GetParam().input) {
    case Input::Space:
      tree.Select(nodes.at(name));
      window.Key(VK_SPACE);
      expected += (expected.empty() ? "" : " ") + std::string("key32");
      break;
    case Input::Click:
      tree.Select(nullptr);
      window.Click(window.StateIconPoint(nodes.at(name)));
      expected += (expected.empty() ? "" : " ") + std::string("click");
      break;
    case Input::Call:
      if (verb == "checkall") {
        tree.CheckAll();
      } else {
        tree.UncheckAll();
      }
      break;
  }
  EXPECT_EQ(window.Render(), NativeStates(c.after));
  EXPECT_EQ(events, expected);
}

std::string NativeCaseName(const ::testing::TestParamInfo<NativeCase>& info) {
  static const char* const kInput[] = {"space", "click", "call"};
  return "case" + std::to_string(info.param.index) + "_" +
         kInput[static_cast<int>(info.param.input)];
}

INSTANTIATE_TEST_SUITE_P(Cases, NativeRulesTest, ::testing::ValuesIn(NativeCases()),
                         NativeCaseName);

// ---- mouse and keys ----

TEST_F(TreeViewTest, ClickOnStatePictureTogglesTheClickedNodeAndSelectsIt) {
  auto n = window.Build("h1[a1 b1] k2");
  tree.SetCheckChildNodes(true);
  tree.Select(n["k"]);
  window.Click(window.StateIconPoint(n["a"]));
  EXPECT_EQ(tree.Selected(), n["a"]);
  EXPECT_EQ(window.Render(), "h3[a2 b1] k2");
  EXPECT_EQ(events, "+a2 click");
}

TEST_F(TreeViewTest, ClickOnLabelSelectsButChangesNoState) {
  auto n = window.Build("h1[a1 b2] k4");
  window.Click(window.LabelPoint(n["b"]));
  window.Click(window.LabelPoint(n["k"]));
  EXPECT_EQ(tree.Selected(), n["k"]);
  EXPECT_EQ(window.Render(), "h1[a1 b2] k4");
  EXPECT_EQ(events, "click click");
}

TEST_F(TreeViewTest, SpaceWithoutSelectionChangesNothingButIsStillHandled) {
  window.Build("a1 b2");
  tree.Select(nullptr);
  window.Key(VK_SPACE);
  EXPECT_EQ(window.Render(), "a1 b2");
  EXPECT_EQ(events, "key32");
  window.Key(VK_RETURN);
  EXPECT_EQ(events, "key32 key13");
}

TEST_F(TreeViewTest, ExceptionOfAHandlerGoesToOnError) {
  auto n = window.Build("a1 b2");
  tree.OnCheck = [](HTREEITEM) { throw Exception("сбой"); };
  window.Click(window.StateIconPoint(n["a"]));
  EXPECT_EQ(events, "error:сбой");  // OnClick does not run after the failure
  EXPECT_EQ(tree.StateIndex(n["a"]), check::kChecked);
  tree.Select(n["b"]);
  window.Key(VK_SPACE);  // the other handlers still run
  EXPECT_EQ(events, "error:сбой -b1 key32");
}

TEST_F(TreeViewTest, RefusedChangesDoNotHappen) {
  auto n = window.Build("h1[a1] k2");
  tree.SetCheckChildNodes(true);
  std::vector<HTREEITEM> asked;
  bool allow = false;
  tree.OnCanChange = [&](HTREEITEM node) {
    asked.push_back(node);
    return allow;
  };
  window.Click(window.StateIconPoint(n["a"]));
  tree.Select(n["k"]);
  window.Key(VK_SPACE);
  tree.EditLabel(n["h"]);
  EXPECT_EQ(TreeView_GetEditControl(tree.Handle()), nullptr);
  EXPECT_EQ(window.Render(), "h1[a1] k2");
  EXPECT_EQ(events, "click key32");
  EXPECT_EQ(asked, (std::vector<HTREEITEM>{n["a"], n["k"], n["h"]}));
  // The owner's own calls are not asked.
  tree.CheckAll();
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(window.Render(), "h2[a2] k2");

  allow = true;
  window.Key(VK_SPACE);
  EXPECT_EQ(window.Render(), "h2[a2] k1");
  // A veto that fails refuses, and its error goes to OnError.
  tree.OnCanChange = [](HTREEITEM) -> bool { throw Exception("сбой"); };
  tree.EditLabel(n["h"]);
  EXPECT_EQ(TreeView_GetEditControl(tree.Handle()), nullptr);
  EXPECT_NE(events.find("error:сбой"), std::string::npos);
}

// ---- selection ----

TEST_F(TreeViewTest, CtrlClickBuildsAMultiSelection) {
  auto n = window.Build("a1 b1 c1 d1");
  auto step = [&](const char* what, const char* selected, HTREEITEM caret) {
    SCOPED_TRACE(what);
    EXPECT_EQ(Names(tree.SelectedNodes()), selected);
    EXPECT_EQ(Highlighted(), selected);
    EXPECT_EQ(tree.Selected(), caret);
  };
  window.Click(window.LabelPoint(n["a"]));
  step("plain click", "a", n["a"]);
  window.Click(window.LabelPoint(n["b"]), MK_CONTROL);
  window.Click(window.LabelPoint(n["d"]), MK_CONTROL);
  step("two added", "a b d", n["d"]);
  window.Click(window.LabelPoint(n["b"]), MK_CONTROL);
  step("one taken out", "a d", n["d"]);
  window.Click(window.LabelPoint(n["d"]), MK_CONTROL);
  step("the caret taken out", "a", n["a"]);
  window.Click(window.LabelPoint(n["c"]), MK_CONTROL);
  window.Click(window.LabelPoint(n["b"]));
  step("plain click after", "b", n["b"]);
  window.Click(window.LabelPoint(n["d"]), MK_CONTROL);
  window.Click(window.LabelPoint(n["d"]));
  step("plain click on the caret", "d", n["d"]);
  window.Click(window.LabelPoint(n["a"]), MK_CONTROL);
  window.Key(VK_DOWN);
  step("arrow key", "b", n["b"]);
  window.Click(window.LabelPoint(n["d"]), MK_CONTROL);
  window.Click(window.StateIconPoint(n["c"]), MK_CONTROL);
  step("ctrl+click on a state picture is a click", "c", n["c"]);
  EXPECT_EQ(window.Render(), "a1 b1 c2 d1");
  tree.Select(n["a"]);
  step("Select", "a", n["a"]);
}

TEST_F(TreeViewTest, DeletingAndClearingDropSelectedNodes) {
  auto n = window.Build("h1[a1[x1] b1] k1 m1");
  window.Click(window.LabelPoint(n["x"]));
  window.Click(window.LabelPoint(n["m"]), MK_CONTROL);
  window.Click(window.LabelPoint(n["k"]), MK_CONTROL);
  EXPECT_EQ(Names(tree.SelectedNodes()), "x k m");
  tree.Delete(n["h"]);
  EXPECT_EQ(Names(tree.Nodes()), "k m");
  EXPECT_EQ(Names(tree.SelectedNodes()), "k m");
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0u);
  EXPECT_TRUE(tree.SelectedNodes().empty());
  EXPECT_EQ(tree.Selected(), nullptr);
}

TEST_F(TreeViewTest, RightClickSelectsTheNodeAndAsksForTheMenu) {
  auto n = window.Build("a1 b1 c1");
  HTREEITEM menuNode = nullptr;
  POINT menuAt{};
  int menus = 0;
  tree.OnContextMenu = [&](HTREEITEM node, POINT screen) {
    menuNode = node;
    menuAt = screen;
    ++menus;
  };
  auto screenOf = [&](POINT client) {
    ClientToScreen(tree.Handle(), &client);
    return client;
  };

  window.Click(window.LabelPoint(n["a"]));
  window.Click(window.LabelPoint(n["b"]), MK_CONTROL);
  window.RightClick(window.LabelPoint(n["a"]));
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(menuNode, n["a"]);
  EXPECT_EQ(menuAt.x, screenOf(window.LabelPoint(n["a"])).x);
  EXPECT_EQ(Names(tree.SelectedNodes()), "a b");  // a selected node keeps the selection
  EXPECT_EQ(tree.Selected(), n["a"]);

  window.RightClick(window.LabelPoint(n["c"]));
  EXPECT_EQ(menus, 2);
  EXPECT_EQ(menuNode, n["c"]);
  EXPECT_EQ(Names(tree.SelectedNodes()), "c");

  RECT client{};
  GetClientRect(tree.Handle(), &client);
  window.RightClick(POINT{client.right / 2, client.bottom - 5});  // below the last node
  EXPECT_EQ(menus, 3);
  EXPECT_EQ(menuNode, nullptr);
  EXPECT_EQ(Names(tree.SelectedNodes()), "c");

  // The keyboard's menu key: below the selected node's text.
  SendMessageW(tree.Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.Handle()), -1);
  EXPECT_EQ(menus, 4);
  EXPECT_EQ(menuNode, n["c"]);
  RECT label{};
  TreeView_GetItemRect(tree.Handle(), n["c"], &label, TRUE);
  EXPECT_EQ(menuAt.x, screenOf(POINT{label.left, label.bottom}).x);
  EXPECT_EQ(menuAt.y, screenOf(POINT{label.left, label.bottom}).y);
  EXPECT_EQ(events, "click");  // right clicks are no clicks
}

// ---- editing ----

TEST_F(TreeViewTest, InPlaceEditingReportsTheNewTextBeforeTheNodeShowsIt) {
  auto n = window.Build("a1 b1");
  tree.OnEdited = [&](HTREEITEM node, const std::string& text) {
    Log("edited " + tree.Text(node) + "->" + text);
  };
  auto edit = [&](HTREEITEM node, const wchar_t* text, bool cancel) {
    tree.EditLabel(node);
    HWND box = TreeView_GetEditControl(tree.Handle());
    ASSERT_NE(box, nullptr);
    SetWindowTextW(box, text);
    TreeView_EndEditLabelNow(tree.Handle(), cancel);
    window.Pump();
  };
  edit(n["a"], L"Сервер №1", false);
  EXPECT_EQ(events, "edited a->Сервер №1");
  EXPECT_EQ(tree.Text(n["a"]), "Сервер №1");

  edit(n["b"], L"отменено", true);
  EXPECT_EQ(events, "edited a->Сервер №1");
  EXPECT_EQ(tree.Text(n["b"]), "b");

  tree.OnEdited = [](HTREEITEM, const std::string&) { throw Exception("нельзя"); };
  edit(n["b"], L"новое", false);
  EXPECT_EQ(events, "edited a->Сервер №1 error:нельзя");
  EXPECT_EQ(tree.Text(n["b"]), "b");  // a refused edit keeps the old text
}

TEST_F(TreeViewTest, CtrlClickAfterAClickOnTheSelectedNodeNeverStartsARename) {
  auto n = window.Build("a1 b1 c1");
  int edits = 0;
  tree.OnEdited = [&](HTREEITEM, const std::string&) { ++edits; };
  auto waitForRename = [&] {
    // The control starts a rename a double-click time after the click, if at all.
    for (int i = 0; i < 4; ++i) {
      Sleep(GetDoubleClickTime() / 2);
      window.Pump();
    }
    return TreeView_GetEditControl(tree.Handle()) != nullptr;
  };
  window.Click(window.LabelPoint(n["a"]));
  Sleep(GetDoubleClickTime() + 50);
  window.Click(window.LabelPoint(n["a"]));              // the slow second click that renames...
  window.Click(window.LabelPoint(n["c"]), MK_CONTROL);  // ...unless a Ctrl+click follows
  EXPECT_FALSE(waitForRename());
  EXPECT_EQ(Names(tree.SelectedNodes()), "a c");

  // A plain slow second click still renames.
  window.Click(window.LabelPoint(n["b"]));
  Sleep(GetDoubleClickTime() + 50);
  window.Click(window.LabelPoint(n["b"]));
  ASSERT_TRUE(waitForRename());
  TreeView_EndEditLabelNow(tree.Handle(), TRUE);
  window.Pump();
  EXPECT_EQ(edits, 0);
}

TEST_F(TreeViewTest, LazyChildrenComeOnTheFirstExpansion) {
  HTREEITEM lazy = tree.AddChild(nullptr, "lazy", nullptr, true);
  HTREEITEM plain = tree.AddChild(nullptr, "plain");
  int asked = 0;
  tree.OnNeedChildren = [&](HTREEITEM node) {
    ++asked;
    tree.AddChild(node, "child " + std::to_string(asked));
  };
  EXPECT_EQ(tree.FirstChild(lazy), nullptr);
  // The user's way: the keyboard's right arrow on the node.
  tree.Select(lazy);
  window.Key(VK_RIGHT);
  ASSERT_NE(tree.FirstChild(lazy), nullptr);
  EXPECT_EQ(tree.Text(tree.FirstChild(lazy)), "child 1");
  EXPECT_TRUE(tree.Expanded(lazy));
  // Collapsed and expanded again, by the owner this time: nothing new is asked for.
  TreeView_Expand(tree.Handle(), lazy, TVE_COLLAPSE);
  tree.Expand(lazy);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(tree.Count(), 3u);
  tree.Expand(plain);
  EXPECT_EQ(asked, 1);  // only nodes added with lazy children are asked for
}

// ---- nodes ----

TEST_F(TreeViewTest, NodesKeepTextDataAndViewOrder) {
  int data[3];
  HTREEITEM host = tree.AddChild(nullptr, "Хост «один»", &data[0]);
  HTREEITEM cls = tree.AddChild(host, "Win32_BIOS", &data[1]);
  HTREEITEM line = tree.AddChild(cls, "");
  HTREEITEM second = tree.Add(host, std::string(5000, 'z'));
  HTREEITEM sibling = tree.Add(cls, "Win32_Processor", &data[2]);  // collapsed: still listed
  EXPECT_EQ(tree.Count(), 5u);
  EXPECT_EQ(tree.Nodes(), (std::vector<HTREEITEM>{host, cls, line, sibling, second}));
  EXPECT_EQ(tree.Text(host), "Хост «один»");
  EXPECT_EQ(tree.Text(line), "");
  EXPECT_EQ(tree.Text(second), std::string(5000, 'z'));
  EXPECT_EQ(tree.Data(cls), &data[1]);
  EXPECT_EQ(tree.Data(line), nullptr);
  tree.SetData(line, &data[2]);
  EXPECT_EQ(tree.Data(line), &data[2]);
  EXPECT_EQ(tree.Parent(sibling), host);
  tree.SetText(cls, "Win32_OperatingSystem");
  EXPECT_EQ(tree.Text(cls), "Win32_OperatingSystem");
  EXPECT_EQ(tree.StateIndex(host), check::kNoState);  // new nodes show no picture

  const struct {
    int set, read;
  } kStates[] = {{-1, 0}, {0, 0}, {1, 1}, {5, 5}, {9, 9}, {15, 15}, {16, 0}, {-7, 0}};
  for (const auto& s : kStates) {
    tree.SetStateIndex(cls, s.set);
    EXPECT_EQ(tree.StateIndex(cls), s.read) << s.set;
  }
  tree.Delete(cls);
  EXPECT_EQ(tree.Nodes(), (std::vector<HTREEITEM>{host, sibling, second}));
}

LRESULT CALLBACK CountRedraw(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR log) {
  if (msg == WM_SETREDRAW) *reinterpret_cast<std::string*>(log) += wParam ? "on " : "off ";
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

TEST_F(TreeViewTest, UpdatesNestAndDrawingResumesOnce) {
  std::string redraw;
  SetWindowSubclass(tree.Handle(), CountRedraw, 7, reinterpret_cast<DWORD_PTR>(&redraw));
  tree.BeginUpdate();
  tree.BeginUpdate();
  tree.AddChild(nullptr, "a");
  tree.EndUpdate();
  EXPECT_EQ(redraw, "off ");
  tree.EndUpdate();
  tree.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(redraw, "off on ");
  RemoveWindowSubclass(tree.Handle(), CountRedraw, 7);
}

TEST_F(TreeViewTest, PropertiesAndEnabling) {
  EXPECT_FALSE(tree.CheckChildNodes());
  EXPECT_FALSE(tree.DefaultStateList());
  tree.SetDefaultStateList(true);
  EXPECT_TRUE(tree.DefaultStateList());
  EXPECT_NE(tree.StateImages(), nullptr);
  tree.SetEnabled(false);
  EXPECT_FALSE(tree.Enabled());
  EXPECT_FALSE(IsWindowEnabled(tree.Handle()));
  tree.SetEnabled(true);
  EXPECT_TRUE(tree.Enabled());
}

TEST(TreeViewLifetime, ParentDestroyedFirst) {
  TestWindow window;
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                window.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  TreeCheckListViewArgs args;
  args.parent = parent;
  args.bounds = RECT{0, 0, 100, 100};
  TTreeCheckListView tree(args);
  tree.AddChild(nullptr, "a");
  DestroyWindow(parent);
  EXPECT_EQ(tree.Handle(), nullptr);
  EXPECT_EQ(tree.Count(), 0u);
  EXPECT_TRUE(tree.Nodes().empty());
}

}  // namespace
}  // namespace tallix::testing
