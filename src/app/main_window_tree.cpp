// The equipment tree in the tree view: building it, and the popup menu's editing commands.
#include "app/command_ids.h"
#include "app/main_window.h"
#include "app/store_file.h"
#include "app/ui/menu.h"
#include "model/catalogue.h"
#include "model/hash.h"
#include "model/item_lines.h"
#include "model/state_pictures.h"

namespace tallix::app {

namespace {

TContainer* ContainerOf(void* data) { return static_cast<TContainer*>(data); }

// Hosts and WMI classes are what the editing commands work on.
TContainer* EditableContainer(void* data) {
  TContainer* c = ContainerOf(data);
  if (As<THost>(c) || As<TItem>(c)) return c;
  return nullptr;
}

int PictureOfMark(int mark) {
  switch (mark) {
    case kAdded:
      return kAddedLine;
    case kChanged:
      return kChangedLine;
    default:
      return kNoPicture;
  }
}

}  // namespace

// ---- Presentation ----

void MainWindow::ShowTree(TTallix& root) {
  TTreeCheckListView& tree = *treeView_;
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
  FillOptions(root);
}

void MainWindow::AddHostNodes(THost& host, HTREEITEM hostNode) {
  TTreeCheckListView& tree = *treeView_;
  int hostState = host.Enabled ? kChecked : kUnchecked;
  for (TContainer* child : host.Children()) {
    HTREEITEM itemNode = tree.AddChild(hostNode, child->Caption, child);
    tree.SetStateIndex(itemNode, child->Enabled ? kChecked : kUnchecked);
    if (child->Enabled && hostState == kUnchecked) hostState = kPartlyChecked;
    for (const MarkedLine& line : ItemLines(*child)) {
      HTREEITEM lineNode = tree.AddChild(itemNode, line.text);
      const int picture = PictureOfMark(line.mark);
      if (picture > 0) tree.SetStateIndex(lineNode, picture);
    }
  }
  tree.SetStateIndex(hostNode, hostState);
}

int MainWindow::IndexOfNodeData(const void* data) const {
  if (!data) return -1;
  const std::vector<HTREEITEM> nodes = treeView_->Nodes();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (treeView_->Data(nodes[i]) == data) return static_cast<int>(i);
  return -1;
}

HTREEITEM MainWindow::NodeOfData(const void* data) const {
  if (!data) return nullptr;
  for (HTREEITEM node : treeView_->Nodes())
    if (treeView_->Data(node) == data) return node;
  return nullptr;
}

// ---- Editing ----

void MainWindow::ShowEditPanel(bool show) {
  treeView_->SetEnabled(!show);
  pAddEdit_.SetVisible(show);
  if (show) {
    SetWindowPos(pAddEdit_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(pAddEdit_.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    SetFocus(leCaption_.edit.Handle());
  }
}

void MainWindow::TreeMenuClick(int commandId) {
  // The command is told by the item's tag, given at start-up.
  const auto tag = static_cast<uint8_t>(ui::ItemData(treeMenu_.get(), commandId));
  if (tag < 1 || tag > 3) return;
  if (RefusedWhileSurveying()) return;
  editMode_ = tag;
  editTarget_ = nullptr;
  if (editMode_ == 1 || editMode_ == 2) {
    HTREEITEM node = treeView_->Selected();
    if (TContainer* c = node ? EditableContainer(treeView_->Data(node)) : nullptr) {
      editTarget_ = c;
      leHost_.edit.SetText(c->Name);
      leCaption_.edit.SetText(c->Caption);
      leDescription_.edit.SetText(c->Description);
    }
    ShowEditPanel(true);
  } else {
    DeleteSelected();
  }
}

void MainWindow::DeleteSelected() {
  TTreeCheckListView& tree = *treeView_;
  const std::vector<HTREEITEM> nodes = tree.Nodes();
  std::vector<HTREEITEM> marked;
  // Last to first, so that a class goes before the host that owns it.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!tree.IsSelected(*it)) continue;
    TContainer* c = EditableContainer(tree.Data(*it));
    if (!c) continue;
    if (c == editTarget_) editTarget_ = nullptr;
    c->Owner()->Remove(c);
    tree.SetData(*it, nullptr);
    marked.push_back(*it);
  }
  tree.BeginUpdate();
  for (HTREEITEM node : marked) tree.Delete(node);
  tree.EndUpdate();
}

void MainWindow::btAddEditClick() {
  if (RefusedWhileSurveying()) return;
  ShowEditPanel(false);
  if (editMode_ == 1) {
    auto* host = root_->Add<THost>();
    host->Name = leHost_.edit.Text();
    host->Caption = leCaption_.edit.Text();
    host->Description = leDescription_.edit.Text();
    std::exception_ptr failure;
    try {
      LoadPropertyList(*host, dataFolder_ + kCatalogueFileName);
    } catch (...) {
      failure = std::current_exception();
    }
    // The host is shown whether or not the catalogue could be read.
    TTreeCheckListView& tree = *treeView_;
    HTREEITEM node = tree.AddChild(nullptr, host->Caption, host);
    tree.BeginUpdate();
    AddHostNodes(*host, node);
    tree.EndUpdate();
    SetFocus(tree.Handle());
    tree.Select(node);
    if (failure) std::rethrow_exception(failure);
    editMode_ = 0;
  } else if (editMode_ == 2 && editTarget_) {
    // The node that shows the target; the tree view was disabled meanwhile, so it is the
    // selected one unless a rebuild came in between.
    if (HTREEITEM node = NodeOfData(editTarget_)) treeView_->SetText(node, leCaption_.edit.Text());
    editTarget_->Name = leHost_.edit.Text();
    editTarget_->Caption = leCaption_.edit.Text();
    editTarget_->Description = leDescription_.edit.Text();
    editMode_ = 0;
  } else if (editMode_ != 1 && editMode_ != 2) {
    editMode_ = 0;
  }
}

void MainWindow::btCancelClick() {
  editMode_ = 0;
  ShowEditPanel(false);
}

void MainWindow::nRenameClick() {
  if (RefusedWhileSurveying()) return;
  if (HTREEITEM node = treeView_->Selected()) treeView_->EditLabel(node);
}

void MainWindow::TreeViewEdited(HTREEITEM node, const std::string& text) {
  if (TContainer* c = EditableContainer(treeView_->Data(node))) c->Caption = text;
}

void MainWindow::TreeViewCheck(HTREEITEM node) {
  if (TContainer* c = ContainerOf(treeView_->Data(node))) c->Enabled = true;
}

void MainWindow::TreeViewUnCheck(HTREEITEM node) {
  if (TContainer* c = ContainerOf(treeView_->Data(node))) c->Enabled = false;
}

void MainWindow::N6Click() {
  if (RefusedWhileSurveying()) return;
  treeView_->CheckAll();
}

void MainWindow::N7Click() {
  if (RefusedWhileSurveying()) return;
  treeView_->UncheckAll();
}

}  // namespace tallix::app
