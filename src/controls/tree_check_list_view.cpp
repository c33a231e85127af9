#include "controls/tree_check_list_view.h"

#include <windowsx.h>

#include <algorithm>
#include <cwchar>

#include "base/error.h"
#include "platform/wide.h"

namespace tallix {
namespace {

using platform::Narrow;
using platform::Wide;

constexpr int kMaxStateIndex = 15;  // TVIS_STATEIMAGEMASK is four bits wide
constexpr size_t kMaxTextLength = size_t{1} << 22;

HTREEITEM ToItem(CheckNode node) { return static_cast<HTREEITEM>(node); }

POINT MessagePoint() {
  const DWORD pos = GetMessagePos();
  return POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
}

[[noreturn]] void Fail(const char* what) {
  throw Exception(Format("Ошибка дерева: %s (ошибка %s)", {what, std::to_string(GetLastError())}));
}

}  // namespace

// ---- the rules' view of the native tree ----

int TTreeCheckListView::NativeTree::StateIndex(CheckNode node) const {
  return static_cast<int>(TreeView_GetItemState(hwnd_, ToItem(node), TVIS_STATEIMAGEMASK) >> 12);
}

void TTreeCheckListView::NativeTree::SetStateIndex(CheckNode node, int state) {
  const UINT index = state >= 1 && state <= kMaxStateIndex ? static_cast<UINT>(state) : 0;
  TreeView_SetItemState(hwnd_, ToItem(node), INDEXTOSTATEIMAGEMASK(index), TVIS_STATEIMAGEMASK);
}

CheckNode TTreeCheckListView::NativeTree::Parent(CheckNode node) const {
  return TreeView_GetParent(hwnd_, ToItem(node));
}

CheckNode TTreeCheckListView::NativeTree::FirstChild(CheckNode node) const {
  return node ? TreeView_GetChild(hwnd_, ToItem(node)) : TreeView_GetRoot(hwnd_);
}

CheckNode TTreeCheckListView::NativeTree::NextSibling(CheckNode node) const {
  return TreeView_GetNextSibling(hwnd_, ToItem(node));
}

// ---- life cycle ----

TTreeCheckListView::TTreeCheckListView(const TreeCheckListViewArgs& args) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES |
                TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  if (args.editLabels) style |= TVS_EDITLABELS;
  const RECT& r = args.bounds;
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", style, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, args.parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)),
                          GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) Fail("CreateWindowEx");
  // Subclassed by replacing the window procedure: comctl32's SetWindowSubclass looks its
  // chain up in a window property on every message, which under Wine is a server call and
  // makes building a large tree many times slower.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  nativeProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  if (!nativeProc_) {
    DestroyWindow(hwnd_);
    Fail("SetWindowLongPtr");
  }
  HFONT font = args.font ? args.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  rules_.OnCheck = [this](CheckNode node) {
    if (OnCheck) OnCheck(ToItem(node));
  };
  rules_.OnUnCheck = [this](CheckNode node) {
    if (OnUnCheck) OnUnCheck(ToItem(node));
  };
  rules_.KeepsPicture = [this](CheckNode node) {
    return KeepsPicture && KeepsPicture(ToItem(node));
  };
}

TTreeCheckListView::~TTreeCheckListView() {
  destroying_ = true;
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(nativeProc_));
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
}

template <typename F>
void TTreeCheckListView::RunEvent(F&& f) {
  try {
    f();
  } catch (const std::exception& error) {
    if (!OnError) return;
    try {
      OnError(error);
    } catch (...) {
      // Nothing may leave a window procedure.
    }
  } catch (...) {
    if (!OnError) return;
    try {
      OnError(Exception("Неизвестная ошибка"));
    } catch (...) {
    }
  }
}

LRESULT CALLBACK TTreeCheckListView::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam,
                                                  LPARAM lParam) {
  auto* self = reinterpret_cast<TTreeCheckListView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self->OnMessage(hwnd, msg, wParam, lParam);
}

LRESULT TTreeCheckListView::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      TVHITTESTINFO hit{};
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      buttonDown_ = hit.pt;
      buttonDownSeen_ = ClientToScreen(hwnd, &buttonDown_) != FALSE;
      TreeView_HitTest(hwnd, &hit);
      const bool onLabel = hit.hItem && (hit.flags & (TVHT_ONITEMLABEL | TVHT_ONITEMICON));
      if (wParam & MK_CONTROL) {
        // The native control may still have a rename pending from the click before: a
        // Ctrl+click never lets it start.
        renameArmed_ = nullptr;
        // Ctrl+click on a label or icon is ours; on the state picture it stays a click.
        if (onLabel) {
          SetFocus(hwnd);
          RunEvent([&] { ToggleSelection(hit.hItem); });
          return 0;
        }
      } else {
        // A plain click on the selected node's label may start a rename when it is slow.
        renameArmed_ =
            msg == WM_LBUTTONDOWN && onLabel && hit.hItem == Selected() ? hit.hItem : nullptr;
      }
      break;
    }
    case WM_CHAR:
      // Space toggles the check box; the native incremental search must not see it.
      if (wParam == L' ') return 0;
      break;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == hwnd) {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RunEvent([&] { ShowContextMenu(lParam == -1 ? nullptr : &at); });
        return 0;
      }
      break;
    case WM_NCDESTROY: {
      // The parent destroyed the window before the wrapper went away.
      const WNDPROC native = nativeProc_;
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(native));
      hwnd_ = nullptr;
      selection_.clear();
      return CallWindowProcW(native, hwnd, msg, wParam, lParam);
    }
    default:
      break;
  }
  return CallWindowProcW(nativeProc_, hwnd, msg, wParam, lParam);
}

// ---- properties ----

void TTreeCheckListView::SetStateImages(HIMAGELIST images) {
  TreeView_SetImageList(hwnd_, images, TVSIL_STATE);
}

HIMAGELIST TTreeCheckListView::StateImages() const {
  return TreeView_GetImageList(hwnd_, TVSIL_STATE);
}

void TTreeCheckListView::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }

bool TTreeCheckListView::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

void TTreeCheckListView::CheckAll() {
  // One redraw for the whole tree instead of one per node.
  BeginUpdate();
  try {
    rules_.CheckAll();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TTreeCheckListView::UncheckAll() {
  BeginUpdate();
  try {
    rules_.UncheckAll();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---- nodes ----

HTREEITEM TTreeCheckListView::Insert(HTREEITEM parent, std::string_view text, void* data,
                                     bool lazyChildren) {
  std::wstring wide = Wide(text);
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
  if (lazyChildren) {
    insert.item.mask |= TVIF_CHILDREN;
    insert.item.cChildren = 1;
  }
  insert.item.pszText = wide.data();
  insert.item.lParam = reinterpret_cast<LPARAM>(data);
  insert.item.state = INDEXTOSTATEIMAGEMASK(0);
  insert.item.stateMask = TVIS_STATEIMAGEMASK;
  HTREEITEM item = TreeView_InsertItem(hwnd_, &insert);
  if (!item) Fail("TVM_INSERTITEM");
  return item;
}

HTREEITEM TTreeCheckListView::AddChild(HTREEITEM parent, std::string_view text, void* data,
                                       bool lazyChildren) {
  return Insert(parent, text, data, lazyChildren);
}

HTREEITEM TTreeCheckListView::Add(HTREEITEM sibling, std::string_view text, void* data) {
  return Insert(sibling ? Parent(sibling) : nullptr, text, data, false);
}

void TTreeCheckListView::Delete(HTREEITEM node) {
  if (!node) return;
  ForgetSubtree(node);
  TreeView_DeleteItem(hwnd_, node);
}

void TTreeCheckListView::Clear() {
  selection_.clear();
  TreeView_DeleteAllItems(hwnd_);
}

size_t TTreeCheckListView::Count() const { return TreeView_GetCount(hwnd_); }

std::vector<HTREEITEM> TTreeCheckListView::Nodes() const {
  std::vector<HTREEITEM> nodes;
  nodes.reserve(Count());
  HTREEITEM node = TreeView_GetRoot(hwnd_);
  while (node) {
    nodes.push_back(node);
    if (HTREEITEM child = TreeView_GetChild(hwnd_, node)) {
      node = child;
      continue;
    }
    while (node && !TreeView_GetNextSibling(hwnd_, node)) node = TreeView_GetParent(hwnd_, node);
    if (node) node = TreeView_GetNextSibling(hwnd_, node);
  }
  return nodes;
}

HTREEITEM TTreeCheckListView::Parent(HTREEITEM node) const { return ToItem(tree_.Parent(node)); }

HTREEITEM TTreeCheckListView::FirstChild(HTREEITEM node) const {
  return ToItem(tree_.FirstChild(node));
}

HTREEITEM TTreeCheckListView::NextSibling(HTREEITEM node) const {
  return ToItem(tree_.NextSibling(node));
}

std::string TTreeCheckListView::Text(HTREEITEM node) const {
  // The control copies at most the buffer's length: grow it until the text fits.
  for (size_t capacity = 256;; capacity *= 4) {
    std::wstring buffer(capacity, L'\0');
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(capacity);
    if (!TreeView_GetItem(hwnd_, &item)) return {};
    const size_t length = wcsnlen(item.pszText, capacity);
    if (length + 1 < capacity || capacity >= kMaxTextLength) {
      return Narrow(std::wstring_view(item.pszText, length));
    }
  }
}

void TTreeCheckListView::SetText(HTREEITEM node, std::string_view text) {
  std::wstring wide = Wide(text);
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = node;
  item.pszText = wide.data();
  TreeView_SetItem(hwnd_, &item);
}

void* TTreeCheckListView::Data(HTREEITEM node) const {
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = node;
  if (!TreeView_GetItem(hwnd_, &item)) return nullptr;
  return reinterpret_cast<void*>(item.lParam);
}

void TTreeCheckListView::SetData(HTREEITEM node, void* data) {
  TVITEMW item{};
  item.mask = TVIF_PARAM;
  item.hItem = node;
  item.lParam = reinterpret_cast<LPARAM>(data);
  TreeView_SetItem(hwnd_, &item);
}

int TTreeCheckListView::StateIndex(HTREEITEM node) const { return tree_.StateIndex(node); }

void TTreeCheckListView::SetStateIndex(HTREEITEM node, int state) {
  tree_.SetStateIndex(node, state);
}

void TTreeCheckListView::NeedChildren(HTREEITEM node) {
  if (!node || FirstChild(node)) return;
  TVITEMW item{};
  item.mask = TVIF_CHILDREN;
  item.hItem = node;
  if (!TreeView_GetItem(hwnd_, &item) || item.cChildren == 0) return;
  if (OnNeedChildren) OnNeedChildren(node);
  if (FirstChild(node)) return;
  // None came: no expand button for nothing.
  item.cChildren = 0;
  TreeView_SetItem(hwnd_, &item);
}

void TTreeCheckListView::Expand(HTREEITEM node, bool recursive) {
  if (!node) return;
  NeedChildren(node);
  TreeView_Expand(hwnd_, node, TVE_EXPAND);
  if (!recursive) return;
  for (HTREEITEM child = FirstChild(node); child; child = NextSibling(child)) {
    Expand(child, true);
  }
}

bool TTreeCheckListView::Expanded(HTREEITEM node) const {
  return node && (TreeView_GetItemState(hwnd_, node, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

HTREEITEM TTreeCheckListView::FirstVisible() const { return TreeView_GetFirstVisible(hwnd_); }

void TTreeCheckListView::SetFirstVisible(HTREEITEM node) {
  if (node) TreeView_SelectSetFirstVisible(hwnd_, node);
}

// ---- selection ----

HTREEITEM TTreeCheckListView::Selected() const { return TreeView_GetSelection(hwnd_); }

void TTreeCheckListView::Select(HTREEITEM node) { SelectOnly(node); }

bool TTreeCheckListView::IsSelected(HTREEITEM node) const {
  if (!node) return false;
  return node == Selected() ||
         std::find(selection_.begin(), selection_.end(), node) != selection_.end();
}

std::vector<HTREEITEM> TTreeCheckListView::SelectionSet() const {
  std::vector<HTREEITEM> nodes = selection_;
  HTREEITEM caret = Selected();
  if (caret && std::find(nodes.begin(), nodes.end(), caret) == nodes.end()) nodes.push_back(caret);
  return nodes;
}

std::vector<HTREEITEM> TTreeCheckListView::SelectedNodes() const {
  // Sorted by their place in the view: the sibling positions from the top level down.
  auto place = [this](HTREEITEM node) {
    std::vector<int> path;
    for (HTREEITEM n = node; n; n = Parent(n)) {
      int index = 0;
      for (HTREEITEM p = TreeView_GetPrevSibling(hwnd_, n); p;
           p = TreeView_GetPrevSibling(hwnd_, p))
        ++index;
      path.insert(path.begin(), index);
    }
    return path;
  };
  std::vector<std::pair<std::vector<int>, HTREEITEM>> keyed;
  for (HTREEITEM node : SelectionSet()) keyed.emplace_back(place(node), node);
  std::sort(keyed.begin(), keyed.end());
  std::vector<HTREEITEM> nodes;
  for (const auto& entry : keyed) nodes.push_back(entry.second);
  return nodes;
}

void TTreeCheckListView::SetSelection(const std::vector<HTREEITEM>& nodes) {
  SelectOnly(nodes.empty() ? nullptr : nodes.front());
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (!nodes[i] || IsSelected(nodes[i])) continue;
    selection_.push_back(nodes[i]);
    MarkSelected(nodes[i], true);
  }
}

void TTreeCheckListView::MarkSelected(HTREEITEM node, bool selected) {
  TreeView_SetItemState(hwnd_, node, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

void TTreeCheckListView::MoveCaret(HTREEITEM node) {
  ++caretMoves_;
  TreeView_SelectItem(hwnd_, node);
  --caretMoves_;
  // The control takes the highlight off the node it leaves: put the selection's back.
  for (HTREEITEM selected : selection_) MarkSelected(selected, true);
}

void TTreeCheckListView::SelectOnly(HTREEITEM node) {
  if (node != Selected()) MoveCaret(node);
  for (HTREEITEM selected : selection_) {
    if (selected != node) MarkSelected(selected, false);
  }
  selection_.clear();
  if (node) selection_.push_back(node);
}

void TTreeCheckListView::ToggleSelection(HTREEITEM node) {
  // The caret belongs to the selection even if a change of it was never reported.
  HTREEITEM caret = Selected();
  if (caret && std::find(selection_.begin(), selection_.end(), caret) == selection_.end()) {
    selection_.push_back(caret);
  }
  auto found = std::find(selection_.begin(), selection_.end(), node);
  if (found == selection_.end()) {
    selection_.push_back(node);
    MoveCaret(node);
    return;
  }
  selection_.erase(found);
  MarkSelected(node, false);
  if (node == caret) MoveCaret(selection_.empty() ? nullptr : selection_.back());
}

void TTreeCheckListView::Forget(HTREEITEM node) {
  selection_.erase(std::remove(selection_.begin(), selection_.end(), node), selection_.end());
}

void TTreeCheckListView::ForgetSubtree(HTREEITEM node) {
  if (selection_.empty()) return;
  Forget(node);
  for (HTREEITEM child = FirstChild(node); child; child = NextSibling(child)) {
    ForgetSubtree(child);
  }
}

// ---- editing and updates ----

void TTreeCheckListView::EditLabel(HTREEITEM node) {
  if (!node) return;
  SetFocus(hwnd_);
  ownEdit_ = true;
  TreeView_EditLabel(hwnd_, node);
  ownEdit_ = false;
}

bool TTreeCheckListView::RenameAllowed(HTREEITEM node) const {
  // The native control starts a rename by itself on a slow second click, also when a
  // Ctrl+click came in between and moved the caret: only the armed node may be renamed.
  return ownEdit_ || (node && node == renameArmed_);
}

void TTreeCheckListView::BeginUpdate() {
  if (updateDepth_++ != 0) return;
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  // The tree view handles WM_SETREDRAW itself and stays visible, and some versions of it
  // then recompute the scroll bars for every change of a shown node (milliseconds each with
  // a thousand hosts). Taking the visible bit away, as the default WM_SETREDRAW does,
  // spares that; nothing is hidden or repainted meanwhile.
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  hiddenForUpdate_ = (style & WS_VISIBLE) != 0;
  if (hiddenForUpdate_) SetWindowLongPtrW(hwnd_, GWL_STYLE, style & ~WS_VISIBLE);
}

void TTreeCheckListView::EndUpdate() {
  if (updateDepth_ == 0 || --updateDepth_ > 0) return;
  if (hiddenForUpdate_) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | WS_VISIBLE);
    hiddenForUpdate_ = false;
  }
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// ---- notifications ----

bool TTreeCheckListView::MayChange(HTREEITEM node) { return !OnCanChange || OnCanChange(node); }

TVHITTESTINFO TTreeCheckListView::HitTestScreen(POINT screen) const {
  TVHITTESTINFO hit{};
  hit.pt = screen;
  ScreenToClient(hwnd_, &hit.pt);
  TreeView_HitTest(hwnd_, &hit);
  return hit;
}

void TTreeCheckListView::OnNodeClick() {
  // Where the button went down, not where the cursor is now; failing that, where the cursor
  // was when the message being handled was posted.
  const POINT at = buttonDownSeen_ ? buttonDown_ : MessagePoint();
  buttonDownSeen_ = false;
  const TVHITTESTINFO hit = HitTestScreen(at);
  if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON)) {
    // The control may not have selected the node yet (it does so after this notice, or not
    // at all for the state picture): select it first, so the click never toggles another node.
    SelectOnly(hit.hItem);
    if (MayChange(Selected())) ToggleByUser(Selected());
  } else if (hit.hItem && (hit.flags & TVHT_ONITEM) && hit.hItem == Selected()) {
    // A plain click on the caret makes it the only selected node (no change is reported).
    SelectOnly(hit.hItem);
  }
  if (OnClick) OnClick();
}

void TTreeCheckListView::ToggleByUser(HTREEITEM node) {
  // The state passes down to the children: those not added yet must be there to take it.
  if (rules_.CheckChildNodes) NeedChildren(node);
  rules_.Toggle(node);
}

void TTreeCheckListView::OnKey(WORD key) {
  // Any shift state: Shift, Ctrl or Alt with Space toggle too.
  if (key == VK_SPACE && Selected() && MayChange(Selected())) ToggleByUser(Selected());
  if (OnKeyDown) OnKeyDown(key);
}

bool TTreeCheckListView::OnEndLabelEdit(const NMTVDISPINFOW& info) {
  if (!info.item.pszText) return false;  // cancelled
  if (OnEdited) OnEdited(info.item.hItem, Narrow(info.item.pszText));
  return true;
}

void TTreeCheckListView::OnCustomDraw(NMTVCUSTOMDRAW& draw, LRESULT& result) const {
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) {
    result = selection_.size() > 1 ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    return;
  }
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  // The control highlights the caret itself; the other selected nodes look the same.
  const auto node = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
  if (node == Selected() || !IsSelected(node)) return;
  const bool focused = GetFocus() == hwnd_;
  draw.clrText = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  draw.clrTextBk = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  result = CDRF_NEWFONT;
}

void TTreeCheckListView::ShowContextMenu(const POINT* mouse) {
  HTREEITEM node = nullptr;
  POINT screen{};
  if (!mouse) {
    // From the keyboard: the menu opens below the selected node's text.
    node = Selected();
    RECT r{};
    if (node && TreeView_GetItemRect(hwnd_, node, &r, TRUE)) screen = POINT{r.left, r.bottom};
    ClientToScreen(hwnd_, &screen);
  } else {
    screen = *mouse;
    const TVHITTESTINFO hit = HitTestScreen(screen);
    if (hit.hItem && (hit.flags & TVHT_ONITEM)) {
      node = hit.hItem;
      if (IsSelected(node)) {
        if (node != Selected()) MoveCaret(node);
      } else {
        SelectOnly(node);
      }
    }
  }
  if (OnContextMenu) OnContextMenu(node, screen);
}

bool TTreeCheckListView::HandleNotify(NMHDR* header, LRESULT& result) {
  if (!header || !hwnd_ || header->hwndFrom != hwnd_) return false;
  result = 0;
  if (destroying_) return true;
  switch (header->code) {
    case NM_CLICK:
      RunEvent([&] { OnNodeClick(); });
      break;
    case NM_RCLICK: {
      const POINT at = MessagePoint();
      RunEvent([&] { ShowContextMenu(&at); });
      result = TRUE;  // handled: no WM_CONTEXTMENU follows
      break;
    }
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDINGA: {
      // The A and W forms differ only in the text pointer, which is not read here.
      const NMTREEVIEWW& change = *reinterpret_cast<NMTREEVIEWW*>(header);
      if ((change.action & (TVE_COLLAPSE | TVE_EXPAND)) == TVE_EXPAND)
        RunEvent([&] { NeedChildren(change.itemNew.hItem); });
      break;
    }
    case TVN_KEYDOWN: {
      const WORD key = reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey;
      // F2 renames the selected node; the control starts that edit itself.
      if (key == VK_F2) renameArmed_ = Selected();
      RunEvent([&] { OnKey(key); });
      // Keeps Space out of the incremental search.
      result = key == VK_SPACE;
      break;
    }
    case TVN_SELCHANGEDW:
    case TVN_SELCHANGEDA:
      // The A and W forms differ only in the text pointer, which is not read here.
      if (caretMoves_ == 0) {
        // A change the control made itself (plain click, arrow keys, deletion): one node.
        HTREEITEM node = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
        if (node != renameArmed_) renameArmed_ = nullptr;
        SelectOnly(node);
      }
      break;
    case TVN_DELETEITEMW:
    case TVN_DELETEITEMA: {
      const TVITEMW& item = reinterpret_cast<NMTREEVIEWW*>(header)->itemOld;
      Forget(item.hItem);
      if (OnDeleted) RunEvent([&] { OnDeleted(item.hItem, reinterpret_cast<void*>(item.lParam)); });
      break;
    }
    case TVN_BEGINLABELEDITW: {
      const HTREEITEM node = reinterpret_cast<NMTVDISPINFOW*>(header)->item.hItem;
      bool allowed = false;  // a veto that fails refuses
      if (RenameAllowed(node)) RunEvent([&] { allowed = MayChange(node); });
      renameArmed_ = nullptr;
      result = !allowed;  // TRUE cancels the edit
      editing_ = allowed;
      break;
    }
    case TVN_ENDLABELEDITW: {
      // Some versions of the control end an edit twice (the edit box losing the focus while
      // it is destroyed ends it again): only the first end counts.
      if (!editing_) break;
      editing_ = false;
      bool accepted = false;
      RunEvent([&] { accepted = OnEndLabelEdit(*reinterpret_cast<NMTVDISPINFOW*>(header)); });
      result = accepted;
      break;
    }
    case NM_CUSTOMDRAW:
      OnCustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(header), result);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace tallix
