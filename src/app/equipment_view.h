#pragma once
// The equipment tree in the check-box tree view: hosts, their WMI classes, and below each
// class its value lines with their change marks. The lines and their pictures come from the
// model (TreeLines); the view only inserts them.
//
// Value lines are inserted when their class is first expanded (from the lines taken at the
// rebuild, so an expansion never reads the tree while a survey writes it): a store of 1,000
// hosts makes about 12,000 nodes at first instead of over 100,000. Everything that asks about
// nodes (IndexOfNodeData, the listing) counts the lines not yet inserted as if they were.
#include <windows.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "controls/check_image_list.h"
#include "controls/tree_check_list_view.h"
#include "model/tallix.h"
#include "model/tree_listing.h"

namespace tallix::app {

class EquipmentView {
 public:
  // Creates the tree view on `parent` with control id `id`.
  EquipmentView(HWND parent, int id, HFONT font, UINT dpi);

  TTreeCheckListView& Tree() { return *tree_; }
  const TTreeCheckListView& Tree() const { return *tree_; }
  HWND Handle() const { return tree_->Handle(); }

  // New pictures for a new DPI.
  void SetDpi(UINT dpi);

  // Removes every node and builds the view of `root`, keeping which hosts and classes were
  // expanded, the selection and the scroll position.
  void ShowTree(const TTallix& root);
  // Gives `hostNode` its state and builds the class and value nodes below it.
  void AddHostNodes(const THost& host, HTREEITEM hostNode);
  // "Отметить все" / "Снять отметки со всех": every host and class of `root` enabled or
  // not, and their nodes checked or unchecked; the value lines keep their marks. The same
  // outcome as the control's CheckAll / UncheckAll with their check events on this tree,
  // worked out from the tree instead of node by node.
  void SetAllChecked(TTallix& root, bool checked);
  // Deletes a node with its subtree; its containers stay (they are the caller's).
  void DeleteNode(HTREEITEM node) { tree_->Delete(node); }

  // The index, in the view's node order over all levels, of the first node showing `data`;
  // -1 when there is none (value lines show no container).
  int IndexOfNodeData(const void* data) const;
  // The node showing a host or class; nullptr when there is none.
  HTREEITEM NodeOfData(const void* data) const;
  HTREEITEM NodeOfHost(const THost* host) const { return NodeOfData(host); }

 private:
  // The value lines of one class node that are not inserted yet: values_[begin, end).
  struct PendingLines {
    size_t begin = 0, end = 0;
  };
  // A node across a rebuild: a host or class by its container, a value line by its class and
  // its place below it. Containers are compared, never used.
  struct NodeKey {
    const void* container = nullptr;
    int line = -1;
  };
  struct ViewState {
    std::vector<const void*> expanded;
    std::vector<NodeKey> selection;  // the caret first
    NodeKey top;
  };

  // Inserts `lines` (one host's or many); with `hostNode`, its first line is that node's.
  void InsertLines(std::vector<TreeLine>& lines, HTREEITEM hostNode);
  void InsertPendingLines(HTREEITEM classNode);
  size_t ValueLineCount(HTREEITEM classNode) const;
  NodeKey KeyOf(HTREEITEM node) const;
  HTREEITEM NodeOfKey(const NodeKey& key);
  ViewState SaveState() const;
  void RestoreState(const ViewState& state);

  std::unique_ptr<TTreeCheckListView> tree_;
  ImageListOwner pictures_;
  std::unordered_map<const void*, HTREEITEM> nodeOf_;  // hosts and classes shown
  std::unordered_map<HTREEITEM, PendingLines> pending_;
  std::vector<TreeLine> values_;  // value lines of the last rebuild and of hosts added since
};

// The host or WMI class a node's data shows, or nullptr (value lines, nothing).
TContainer* EditableContainer(void* data);

}  // namespace tallix::app
