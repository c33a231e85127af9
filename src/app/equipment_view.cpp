#include "app/equipment_view.h"

#include <algorithm>

#include "model/item_lines.h"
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
  tree_->OnNeedChildren = [this](HTREEITEM node) { InsertChildren(node); };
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

int HostState(const TContainer& host) {
  if (host.Enabled) return kChecked;
  // A host left unchecked over a checked class is shown greyed.
  for (const TContainer* item : host.Children())
    if (item->Enabled) return kPartlyChecked;
  return kUnchecked;
}

size_t ItemLineCount(const TContainer& item) {
  size_t lines = 0;
  int instances = 0;
  for (const TContainer* value : item.Children()) {
    const int count = value->Values.Count();
    lines += static_cast<size_t>(count);
    instances = std::max(instances, count);
  }
  // An empty separator between instances.
  return instances > 0 ? lines + static_cast<size_t>(instances - 1) : lines;
}

void EquipmentView::ShowTree(const TTallix& root) {
  TTreeCheckListView& tree = *tree_;
  const ViewState state = SaveState();
  tree.BeginUpdate();
  try {
    tree.Clear();
    nodeOf_.clear();
    pending_.clear();
    PaintKeeper paint;
    for (const TContainer* child : root.Children()) {
      const THost* host = As<THost>(const_cast<TContainer*>(child));
      if (!host) continue;
      const bool hasClasses = host->ChildCount() > 0;
      HTREEITEM node = tree.AddChild(nullptr, host->Caption, const_cast<THost*>(host), hasClasses);
      tree.SetStateIndex(node, HostState(*host));
      nodeOf_[host] = node;
      if (hasClasses) pending_[node] = host;
      paint.Tick();
    }
    RestoreState(state);
  } catch (...) {
    tree.EndUpdate();
    throw;
  }
  tree.EndUpdate();
  // Drawn now, not whenever the queue gets to it: after a long rebuild the view must not stay
  // blank until the next input.
  UpdateWindow(tree.Handle());
}

void EquipmentView::AddHostNodes(const THost& host, HTREEITEM hostNode) {
  tree_->SetStateIndex(hostNode, HostState(host));
  nodeOf_[&host] = hostNode;
  pending_.erase(hostNode);
  InsertClassNodes(host, hostNode);
}

void EquipmentView::InsertClassNodes(const TContainer& host, HTREEITEM hostNode) {
  TTreeCheckListView& tree = *tree_;
  for (const TContainer* item : host.Children()) {
    // While a survey runs the values are not read: a class with properties gets its button,
    // and loses it on expansion when it has no line.
    const bool hasLines = surveying_ ? item->ChildCount() > 0 : ItemLineCount(*item) > 0;
    HTREEITEM node =
        tree.AddChild(hostNode, item->Caption, const_cast<TContainer*>(item), hasLines);
    tree.SetStateIndex(node, item->Enabled ? kChecked : kUnchecked);
    nodeOf_[item] = node;
    if (hasLines) pending_[node] = item;
  }
}

void EquipmentView::InsertChildren(HTREEITEM node) {
  auto found = pending_.find(node);
  if (found == pending_.end()) return;
  const TContainer* container = found->second;
  pending_.erase(found);
  TTreeCheckListView& tree = *tree_;
  tree.BeginUpdate();
  try {
    if (As<THost>(const_cast<TContainer*>(container))) {
      InsertClassNodes(*container, node);
    } else if (surveying_) {
      tree.AddChild(node, "Значения будут показаны после окончания опроса");
    } else {
      for (MarkedLine& line : ItemLines(*container)) {
        HTREEITEM lineNode = tree.AddChild(node, line.text);
        if (const int picture = PictureOfMark(line.mark); picture > 0)
          tree.SetStateIndex(lineNode, picture);
      }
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
  // Looking costs far less than changing a native node: the nodes that show another state.
  std::vector<HTREEITEM> changed;
  auto look = [&](const TContainer* c) {
    HTREEITEM node = NodeOfData(c);
    if (node && tree.StateIndex(node) != state) changed.push_back(node);
  };
  for (TContainer* host : root.Children()) {
    if (!As<THost>(host)) continue;
    host->Enabled = checked;
    look(host);
    for (TContainer* item : host->Children()) {
      item->Enabled = checked;
      look(item);
    }
  }
  // Changing an existing node's state costs Wine's tree view some 60-110 us, inserting a node
  // with its state far less: past a thousand changes the view is built again (it keeps what is
  // expanded, selected and on top), which at 10,000 hosts takes a fifth of the time.
  constexpr size_t kRebuildAbove = 1000;
  if (changed.size() > kRebuildAbove) return ShowTree(root);
  tree.BeginUpdate();
  try {
    for (HTREEITEM node : changed) tree.SetStateIndex(node, state);
  } catch (...) {
    tree.EndUpdate();
    throw;
  }
  tree.EndUpdate();
}

// ---- questions about nodes ----

size_t EquipmentView::LinesBelow(HTREEITEM node) const {
  auto found = pending_.find(node);
  if (found != pending_.end()) {
    const TContainer& shown = *found->second;
    if (!As<THost>(const_cast<TContainer*>(&shown))) return ItemLineCount(shown);
    size_t count = 0;
    for (const TContainer* item : shown.Children()) count += 1 + ItemLineCount(*item);
    return count;
  }
  size_t count = 0;
  for (HTREEITEM n = tree_->FirstChild(node); n; n = tree_->NextSibling(n))
    count += 1 + LinesBelow(n);
  return count;
}

int EquipmentView::IndexOfNodeData(const void* data) const {
  if (!data) return -1;
  size_t index = 0;
  for (HTREEITEM host = tree_->FirstChild(nullptr); host; host = tree_->NextSibling(host)) {
    if (tree_->Data(host) == data) return static_cast<int>(index);
    ++index;
    auto found = pending_.find(host);
    if (found != pending_.end()) {
      // Classes not inserted yet stand where they will.
      for (const TContainer* item : found->second->Children()) {
        if (item == data) return static_cast<int>(index);
        index += 1 + ItemLineCount(*item);
      }
      continue;
    }
    for (HTREEITEM item = tree_->FirstChild(host); item; item = tree_->NextSibling(item)) {
      if (tree_->Data(item) == data) return static_cast<int>(index);
      index += 1 + LinesBelow(item);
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
