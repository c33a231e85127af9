#include "app/equipment_view.h"

#include "model/tree_listing.h"

namespace tallix::app {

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
  SetDpi(dpi);
}

void EquipmentView::SetDpi(UINT dpi) {
  ImageListOwner pictures = CreateCheckImageList(StateImageSize(dpi));
  tree_->SetStateImages(pictures.Get());
  pictures_ = std::move(pictures);
}

void EquipmentView::ShowTree(const TTallix& root) {
  TTreeCheckListView& tree = *tree_;
  tree.BeginUpdate();
  try {
    tree.Clear();
    for (TContainer* child : root.Children()) {
      THost* host = As<THost>(child);
      if (!host) continue;
      HTREEITEM node = tree.AddChild(nullptr, host->Caption, host);
      AddHostNodes(*host, node);
    }
  } catch (...) {
    tree.EndUpdate();
    throw;
  }
  tree.EndUpdate();
}

void EquipmentView::AddHostNodes(const THost& host, HTREEITEM hostNode) {
  TTreeCheckListView& tree = *tree_;
  HTREEITEM itemNode = nullptr;
  for (const TreeLine& line : HostLines(host)) {
    switch (line.level) {
      case 0:
        tree.SetStateIndex(hostNode, line.state);
        break;
      case 1:
        itemNode = tree.AddChild(hostNode, line.text, const_cast<TContainer*>(line.data));
        tree.SetStateIndex(itemNode, line.state);
        break;
      default: {
        HTREEITEM lineNode = tree.AddChild(itemNode, line.text);
        if (line.state > 0) tree.SetStateIndex(lineNode, line.state);
        break;
      }
    }
  }
}

int EquipmentView::IndexOfNodeData(const void* data) const {
  if (!data) return -1;
  const std::vector<HTREEITEM> nodes = tree_->Nodes();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (tree_->Data(nodes[i]) == data) return static_cast<int>(i);
  return -1;
}

HTREEITEM EquipmentView::NodeOfData(const void* data) const {
  if (!data) return nullptr;
  for (HTREEITEM node : tree_->Nodes())
    if (tree_->Data(node) == data) return node;
  return nullptr;
}

HTREEITEM EquipmentView::NodeOfHost(const THost* host) const {
  if (!host) return nullptr;
  // Hosts are shown by top-level nodes only.
  for (HTREEITEM node = tree_->FirstChild(nullptr); node; node = tree_->NextSibling(node))
    if (tree_->Data(node) == host) return node;
  return nullptr;
}

}  // namespace tallix::app
