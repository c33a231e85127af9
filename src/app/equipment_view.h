#pragma once
// The equipment tree in the check-box tree view: hosts, their WMI classes, and below each
// class its value lines with their change marks. The lines and their pictures come from the
// model (the same rules as TreeLines); the view only inserts them.
//
// A rebuild inserts the host nodes only; a host's class nodes are inserted when it is first
// expanded, and a class's value lines when it is: a store of 10,000 hosts makes 10,000 nodes
// at first instead of over a million. The tree is read at each expansion. A survey writes the
// values meanwhile, so a class first expanded while one runs shows a note instead of its
// lines until the rebuild at the survey's end (hosts and classes keep their shape then).
// Everything that asks about nodes (IndexOfNodeData) counts what is not inserted yet as if
// it were.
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
  // Gives `hostNode` its state and builds the class nodes below it (their lines on expansion).
  void AddHostNodes(const THost& host, HTREEITEM hostNode);
  // While a survey writes the values, value lines are not read from the tree.
  void SetSurveying(bool surveying) { surveying_ = surveying; }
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

  void InsertClassNodes(const TContainer& host, HTREEITEM hostNode);
  void InsertChildren(HTREEITEM node);
  // The lines a node shows below it, inserted or not (a class: its value lines; a host: its
  // classes with theirs).
  size_t LinesBelow(HTREEITEM node) const;
  NodeKey KeyOf(HTREEITEM node) const;
  HTREEITEM NodeOfKey(const NodeKey& key);
  ViewState SaveState() const;
  void RestoreState(const ViewState& state);

  std::unique_ptr<TTreeCheckListView> tree_;
  ImageListOwner pictures_;
  std::unordered_map<const void*, HTREEITEM> nodeOf_;  // hosts and classes shown
  // Host and class nodes whose children are not inserted yet, with what they show.
  std::unordered_map<HTREEITEM, const TContainer*> pending_;
  bool surveying_ = false;
};

// The picture of a host's check box: checked when enabled, greyed when only some of its
// classes are, unchecked otherwise.
int HostState(const TContainer& host);
// How many lines ItemLines gives for `item`, without making them.
size_t ItemLineCount(const TContainer& item);

// The host or WMI class a node's data shows, or nullptr (value lines, nothing).
TContainer* EditableContainer(void* data);

}  // namespace tallix::app
