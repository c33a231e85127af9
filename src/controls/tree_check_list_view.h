#pragma once
// TTreeCheckListView: the Win32 tree view whose nodes carry a state picture that works as a
// check box (1 unchecked, 2 checked, 3 partly checked) or a radio button (4 off, 5 on).
// A click on a node's state picture or Space toggles the selected node by the rules of
// check_rules.h, raising OnCheck / OnUnCheck.
//
// What the owner does:
//  - Forward WM_NOTIFY from the window that is the control's parent:
//        case WM_NOTIFY: {
//          LRESULT result = 0;
//          if (tree.HandleNotify(reinterpret_cast<NMHDR*>(lParam), result)) return result;
//          break;
//        }
//    Clicks, Space, label editing and the multi-selection all arrive that way.
//  - Assign the state pictures, which must outlive their use by the control:
//        images = CreateCheckImageList(StateImageSize(GetDpiForWindow(parent)));
//        tree.SetStateImages(images.Get());
//
// State indexes: 0 is no picture, 1..15 picture 1..15 of the state list (the native field is
// 4 bits wide). Setting a value of 0 or below, or above 15, shows no picture and reads back 0.
//
// Selection: the native tree view selects one node (Selected(), the caret). On top of it the
// control keeps a multi-selection of its own: a plain click, the arrow keys or Select() select
// one node; Ctrl+click on a node's label or icon adds it to the selection or takes it out
// (the node becomes the caret when added). Selected nodes carry TVIS_SELECTED and are drawn
// highlighted. A right click selects the node under the cursor (keeping the selection when
// the node is already part of it) and raises OnContextMenu, as does the keyboard's menu key;
// the owner handles no WM_CONTEXTMENU for the control.
//
// Events raised while the control handles a message (clicks, keys, notifications) run inside
// a window procedure: an exception they throw is passed to OnError and goes no further.
// Events raised inside a call the owner makes (CheckAll, ...) propagate out of that call.
#include <windows.h>
// (needs windows.h first)
#include <commctrl.h>

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/check_rules.h"

namespace tallix {

struct TreeCheckListViewArgs {
  HWND parent = nullptr;
  RECT bounds{};           // in the parent's client coordinates
  int id = 0;              // control id, the idFrom of its notifications
  bool editLabels = true;  // in-place editing (slow click, EditLabel)
  HFONT font = nullptr;    // nullptr: the default GUI font; not owned
};

using TCheck = std::function<void(HTREEITEM node)>;
using TUnCheck = std::function<void(HTREEITEM node)>;

class TTreeCheckListView {
 public:
  // Throws tallix::Exception when the window cannot be created.
  explicit TTreeCheckListView(const TreeCheckListViewArgs& args);
  ~TTreeCheckListView();  // destroys the window, unless its parent already did
  TTreeCheckListView(const TTreeCheckListView&) = delete;
  TTreeCheckListView& operator=(const TTreeCheckListView&) = delete;

  HWND Handle() const { return hwnd_; }

  // Properties.
  bool CheckChildNodes() const { return rules_.CheckChildNodes; }
  void SetCheckChildNodes(bool value) { rules_.CheckChildNodes = value; }
  // Recorded only; nothing reads it.
  bool DefaultStateList() const { return defaultStateList_; }
  void SetDefaultStateList(bool value) { defaultStateList_ = value; }
  void SetStateImages(HIMAGELIST images);  // not owned
  HIMAGELIST StateImages() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;

  // Events; each is raised only when assigned.
  TCheck OnCheck;
  TUnCheck OnUnCheck;
  std::function<void()> OnClick;            // after a click has been handled
  std::function<void(WORD key)> OnKeyDown;  // after a key has been handled, key unchanged
  // In-place editing ended with a new text, before the node shows it; when the handler
  // throws, the node keeps its old text.
  std::function<void(HTREEITEM node, const std::string& newText)> OnEdited;
  // Show the popup menu at `screen`; `node` is the node it is for, or nullptr.
  std::function<void(HTREEITEM node, POINT screen)> OnContextMenu;
  std::function<void(const std::exception& error)> OnError;
  // A node for which this holds keeps its picture when its parent passes a state down
  // (checking a parent, CheckAll...); e.g. lines that show a marker rather than a check box.
  std::function<bool(HTREEITEM node)> KeepsPicture;
  // Raised before a node added with `lazyChildren` is first expanded (by the user or by
  // Expand), or toggled by the user while CheckChildNodes holds, while it has no children:
  // the handler adds them.
  std::function<void(HTREEITEM node)> OnNeedChildren;
  // A node is being deleted (Delete, Clear, or by the control itself), with its data.
  std::function<void(HTREEITEM node, void* data)> OnDeleted;
  // Asked before the user changes a node's check state (click on its state picture, Space)
  // or starts editing its text; false refuses the change, which then does not happen.
  // Calls the owner makes (CheckAll, SetStateIndex, EditLabel...) are not asked.
  std::function<bool(HTREEITEM node)> OnCanChange;

  // Check boxes.
  void CheckAll();
  void UncheckAll();

  // Nodes. New nodes come last among their siblings and show no picture. A node added with
  // `lazyChildren` shows an expand button before it has children (see OnNeedChildren).
  HTREEITEM AddChild(HTREEITEM parent, std::string_view text, void* data = nullptr,
                     bool lazyChildren = false);  // parent nullptr: top level
  HTREEITEM Add(HTREEITEM sibling, std::string_view text,
                void* data = nullptr);  // at sibling's level
  void Delete(HTREEITEM node);          // with its subtree
  void Clear();
  size_t Count() const;
  // Every node inserted so far (lazy children once added), top to bottom, all levels.
  std::vector<HTREEITEM> Nodes() const;
  HTREEITEM Parent(HTREEITEM node) const;
  HTREEITEM FirstChild(HTREEITEM node) const;  // nullptr: the first top-level node
  HTREEITEM NextSibling(HTREEITEM node) const;
  std::string Text(HTREEITEM node) const;
  void SetText(HTREEITEM node, std::string_view text);
  void* Data(HTREEITEM node) const;
  void SetData(HTREEITEM node, void* data);
  int StateIndex(HTREEITEM node) const;
  void SetStateIndex(HTREEITEM node, int state);
  void Expand(HTREEITEM node, bool recursive = false);
  bool Expanded(HTREEITEM node) const;
  // The first node shown at the top of the view, and scrolling so that `node` is it.
  HTREEITEM FirstVisible() const;
  void SetFirstVisible(HTREEITEM node);

  // Selection.
  HTREEITEM Selected() const;
  void Select(HTREEITEM node);                   // selects only `node`; nullptr: nothing
  std::vector<HTREEITEM> SelectedNodes() const;  // in view order
  // The selected nodes in no particular order, without looking at the others.
  std::vector<HTREEITEM> SelectionSet() const;
  bool IsSelected(HTREEITEM node) const;
  // Selects `nodes`, the first of them the caret; empty: nothing.
  void SetSelection(const std::vector<HTREEITEM>& nodes);

  // Focuses the control and starts editing the node's text; the end raises OnEdited.
  // The user starts it with F2 or a plain slow second click on the selected node.
  void EditLabel(HTREEITEM node);

  // Suspends drawing while many nodes are built; calls nest.
  void BeginUpdate();
  void EndUpdate();

  // The owner's WM_NOTIFY; true when the notification came from this control, with the
  // value the window procedure returns in `result`.
  bool HandleNotify(NMHDR* header, LRESULT& result);

 private:
  class NativeTree : public CheckTree {
   public:
    explicit NativeTree(const HWND& hwnd) : hwnd_(hwnd) {}
    int StateIndex(CheckNode node) const override;
    void SetStateIndex(CheckNode node, int state) override;
    CheckNode Parent(CheckNode node) const override;
    CheckNode FirstChild(CheckNode node) const override;
    CheckNode NextSibling(CheckNode node) const override;

   private:
    const HWND& hwnd_;
  };

  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Runs an event handler inside a window procedure: its failure goes to OnError.
  template <typename F>
  void RunEvent(F&& f);
  bool MayChange(HTREEITEM node);
  void ToggleByUser(HTREEITEM node);

  HTREEITEM Insert(HTREEITEM parent, std::string_view text, void* data, bool lazyChildren);
  void NeedChildren(HTREEITEM node);
  bool RenameAllowed(HTREEITEM node) const;
  TVHITTESTINFO HitTestScreen(POINT screen) const;
  void OnNodeClick();
  void OnKey(WORD key);
  bool OnEndLabelEdit(const NMTVDISPINFOW& info);
  void OnCustomDraw(NMTVCUSTOMDRAW& draw, LRESULT& result) const;
  void ShowContextMenu(const POINT* mouse);  // nullptr: from the keyboard

  // The multi-selection; `selection_` holds the selected nodes in the order they were added.
  void SelectOnly(HTREEITEM node);
  void ToggleSelection(HTREEITEM node);
  void MoveCaret(HTREEITEM node);  // without touching the multi-selection
  void MarkSelected(HTREEITEM node, bool selected);
  void Forget(HTREEITEM node);
  void ForgetSubtree(HTREEITEM node);

  HWND hwnd_ = nullptr;
  WNDPROC nativeProc_ = nullptr;  // the tree view's own window procedure
  NativeTree tree_{hwnd_};
  CheckRules rules_{tree_};
  bool defaultStateList_ = false;
  int updateDepth_ = 0;
  bool hiddenForUpdate_ = false;  // the visible bit taken away by BeginUpdate
  int caretMoves_ = 0;            // above 0 while the control itself moves the caret
  bool destroying_ = false;
  bool editing_ = false;  // between the start and the first end of an in-place edit
  bool ownEdit_ = false;  // inside EditLabel or the F2 key
  // The node a plain click on the selected node armed for a rename by a second slow click;
  // a Ctrl+click or another selection disarms it.
  HTREEITEM renameArmed_ = nullptr;
  // Where the left button last went down, in screen coordinates: the click notice that follows
  // names no point, and the cursor may have moved on by the time it comes.
  POINT buttonDown_{};
  bool buttonDownSeen_ = false;
  std::vector<HTREEITEM> selection_;
};

}  // namespace tallix
