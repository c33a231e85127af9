#include "app/equipment_view.h"

#include <algorithm>

#include "model/state_pictures.h"

namespace tallix::app {

namespace {

// Pending paint messages of the thread's windows are handled now and then during a long
// rebuild, so that no window of the program stays unpainted meanwhile.
class PaintKeeper {
 public:
  void Tick() {
    if (++count_ % 512 != 0) return;
    const DWORD now = GetTickCount();
    if (now - last_ < 200) return;
    last_ = now;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
  }

 private:
  unsigned count_ = 0;
  DWORD last_ = GetTickCount();
};

}  // namespace

TContainer* EditableContainer(void* data) {
  auto* c = static_cast<TContainer*>(data);
  if (As<THost>(c) || As<TItem>(c)) return c;
  return nullptr;
}

EquipmentView::EquipmentView(HWND parent, int id, HFONT font, UINT dpi) {
  TreeCheckListViewArgs args;
  args.parent = parent;
  args.id = id;
  args.font = font;
  tree_ = std::make_unique<TTreeCheckListView>(args);
  // The edit panel lies over the tree view: the tree must not paint over it.
  SetWindowLongPtrW(tree_->Handle(), GWL_STYLE,
                    GetWindowLongPtrW(tree_->Handle(), GWL_STYLE) | WS_CLIPSIBLINGS);
  tree_->SetCheckChildNodes(true);
  tree_->SetDefaultStateList(false);
  // Value lines show their change mark, never a check box, whatever their class's state.
  tree_->KeepsPicture = [this](HTREEITEM node) { return tree_->Data(node) == nullptr; };
  tree_->OnNeedChildren = [this](HTREEITEM node) { InsertPendingLines(node); };
  tree_->OnDeleted = [this](HTREEITEM node, void* data) {
    pending_.erase(node);
    if (!data) return;
    auto shown = nodeOf_.find(data);
    if (shown != nodeOf_.end() && shown->second == node) nodeOf_.erase(shown);
  };
  SetDpi(dpi);
}

void EquipmentView::SetDpi(UINT dpi) {
  ImageListOwner pictures = CreateCheckImageList(StateImageSize(dpi));
  tree_->SetStateImages(pictures.Get());
  pictures_ = std::move(pictures);
}

// ---- building ----

void EquipmentView::ShowTree(const TTallix& root) {
  std::vector<TreeLine> lines;
  for (const TContainer* child : root.Children())
    if (As<THost>(const_cast<TContainer*>(child))) AppendHostLines(*child, lines);
  TTreeCheckListView& tree = *tree_;
  const ViewState state = SaveState();
  tree.BeginUpdate();
  try {
    tree.Clear();
    nodeOf_.clear();
    pending_.clear();
    values_.clear();
    values_.shrink_to_fit();
    InsertLines(lines, nullptr);
    RestoreState(state);
  } catch (...) {
    tree.EndUpdate();
    throw;
  }
  tree.EndUpdate();
}

void EquipmentView::AddHostNodes(const THost& host, HTREEITEM hostNode) {
  std::vector<TreeLine> lines = HostLines(host);
  InsertLines(lines, hostNode);
}

void EquipmentView::InsertLines(std::vector<TreeLine>& lines, HTREEITEM hostNode) {
  TTreeCheckListView& tree = *tree_;
  PaintKeeper paint;
  HTREEITEM itemNode = nullptr;
  PendingLines* pending = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    TreeLine& line = lines[i];
    auto* data = const_cast<TContainer*>(line.data);
    switch (line.level) {
      case 0:
        // The first line is the given host node's; every other host gets a node of its own.
        if (!hostNode || i > 0) hostNode = tree.AddChild(nullptr, line.text, data);
        tree.SetStateIndex(hostNode, line.state);
        nodeOf_[data] = hostNode;
        paint.Tick();
        break;
      case 1: {
        const bool hasLines = i + 1 < lines.size() && lines[i + 1].level == 2;
        itemNode = tree.AddChild(hostNode, line.text, data, hasLines);
        tree.SetStateIndex(itemNode, line.state);
        nodeOf_[data] = itemNode;
        pending = nullptr;
        if (hasLines) {
          pending = &pending_[itemNode];
          pending->begin = pending->end = values_.size();
        }
        break;
      }
      default:
        if (!pending) break;  // a value line always follows its class
        values_.push_back(std::move(line));
        pending->end = values_.size();
        break;
    }
  }
}

void EquipmentView::InsertPendingLines(HTREEITEM classNode) {
  auto found = pending_.find(classNode);
  if (found == pending_.end()) return;
  const PendingLines range = found->second;
  pending_.erase(found);
  TTreeCheckListView& tree = *tree_;
  tree.BeginUpdate();
  try {
    for (size_t i = range.begin; i < range.end && i < values_.size(); ++i) {
      HTREEITEM node = tree.AddChild(classNode, values_[i].text);
      if (values_[i].state > 0) tree.SetStateIndex(node, values_[i].state);
    }
  } catch (...) {
    tree.EndUpdate();
    throw;
  }
  tree.EndUpdate();
}

void EquipmentView::SetAllChecked(TTallix& root, bool checked) {
  TTreeCheckListView& tree = *tree_;
  const int state = checked ? kChecked : kUnchecked;
  auto show = [&](const TContainer* c) {
    HTREEITEM node = NodeOfData(c);
    // Looking costs far less than changing a native node.
    if (node && tree.StateIndex(node) != state) tree.SetStateIndex(node, state);
  };
  tree.BeginUpdate();
  try {
    for (TContainer* host : root.Children()) {
      if (!As<THost>(host)) continue;
      host->Enabled = checked;
      show(host);
      for (TContainer* item : host->Children()) {
        item->Enabled = checked;
        show(item);
      }
    }
  } catch (...) {
    tree.EndUpdate();
    throw;
  }
  tree.EndUpdate();
}

// ---- questions about nodes ----

size_t EquipmentView::ValueLineCount(HTREEITEM classNode) const {
  auto found = pending_.find(classNode);
  if (found != pending_.end()) return found->second.end - found->second.begin;
  size_t count = 0;
  for (HTREEITEM n = tree_->FirstChild(classNode); n; n = tree_->NextSibling(n)) ++count;
  return count;
}

int EquipmentView::IndexOfNodeData(const void* data) const {
  if (!data || !nodeOf_.count(data)) return -1;
  int index = 0;
  for (HTREEITEM host = tree_->FirstChild(nullptr); host; host = tree_->NextSibling(host)) {
    if (tree_->Data(host) == data) return index;
    ++index;
    for (HTREEITEM item = tree_->FirstChild(host); item; item = tree_->NextSibling(item)) {
      if (tree_->Data(item) == data) return index;
      index += 1 + static_cast<int>(ValueLineCount(item));
    }
  }
  return -1;
}

HTREEITEM EquipmentView::NodeOfData(const void* data) const {
  auto found = data ? nodeOf_.find(data) : nodeOf_.end();
  return found == nodeOf_.end() ? nullptr : found->second;
}

// ---- what a rebuild keeps ----

EquipmentView::NodeKey EquipmentView::KeyOf(HTREEITEM node) const {
  if (!node) return {};
  if (void* data = tree_->Data(node)) return {data, -1};
  HTREEITEM parent = tree_->Parent(node);
  int line = 0;
  for (HTREEITEM n = tree_->FirstChild(parent); n && n != node; n = tree_->NextSibling(n)) ++line;
  return {parent ? tree_->Data(parent) : nullptr, line};
}

HTREEITEM EquipmentView::NodeOfKey(const NodeKey& key) {
  HTREEITEM node = NodeOfData(key.container);
  if (!node || key.line < 0) return node;
  tree_->Expand(node);  // a selected or topmost line was shown, so its class was expanded
  HTREEITEM line = tree_->FirstChild(node);
  for (int i = 0; line && i < key.line; ++i) line = tree_->NextSibling(line);
  return line;
}

EquipmentView::ViewState EquipmentView::SaveState() const {
  ViewState state;
  for (HTREEITEM host = tree_->FirstChild(nullptr); host; host = tree_->NextSibling(host)) {
    if (!tree_->Expanded(host)) continue;
    state.expanded.push_back(tree_->Data(host));
    for (HTREEITEM item = tree_->FirstChild(host); item; item = tree_->NextSibling(item))
      if (tree_->Expanded(item)) state.expanded.push_back(tree_->Data(item));
  }
  HTREEITEM caret = tree_->Selected();
  if (caret) state.selection.push_back(KeyOf(caret));
  for (HTREEITEM node : tree_->SelectionSet())
    if (node != caret) state.selection.push_back(KeyOf(node));
  state.top = KeyOf(tree_->FirstVisible());
  return state;
}

void EquipmentView::RestoreState(const ViewState& state) {
  for (const void* container : state.expanded)
    if (HTREEITEM node = NodeOfData(container)) tree_->Expand(node);
  std::vector<HTREEITEM> selection;
  for (const NodeKey& key : state.selection)
    if (HTREEITEM node = NodeOfKey(key)) selection.push_back(node);
  if (!selection.empty()) tree_->SetSelection(selection);
  if (HTREEITEM top = NodeOfKey(state.top)) tree_->SetFirstVisible(top);
}

}  // namespace tallix::app
