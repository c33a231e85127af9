#pragma once
// The equipment tree in the check-box tree view: hosts, their WMI classes, and below each
// class its value lines with their change marks. The lines and their pictures come from the
// model (TreeLines); the view only inserts them.
#include <windows.h>

#include <memory>

#include "controls/check_image_list.h"
#include "controls/tree_check_list_view.h"
#include "model/tallix.h"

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

  // Removes every node and builds the view of `root`.
  void ShowTree(const TTallix& root);
  // Gives `hostNode` its state and builds the class and value nodes below it.
  void AddHostNodes(const THost& host, HTREEITEM hostNode);

  // The index, in the view's node order over all levels, of the first node showing `data`;
  // -1 when there is none (value lines show no container).
  int IndexOfNodeData(const void* data) const;
  // The node showing `data`; nullptr when there is none.
  HTREEITEM NodeOfData(const void* data) const;
  // The top-level node showing `host`; nullptr when there is none.
  HTREEITEM NodeOfHost(const THost* host) const;

 private:
  std::unique_ptr<TTreeCheckListView> tree_;
  ImageListOwner pictures_;
};

// The host or WMI class a node's data shows, or nullptr (value lines, nothing).
TContainer* EditableContainer(void* data);

}  // namespace tallix::app
