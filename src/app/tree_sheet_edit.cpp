// tsTree: the popup menu's editing commands and the edit panel.
#include "app/command_ids.h"
#include "app/equipment_view.h"
#include "app/store_file.h"
#include "app/tree_sheet.h"
#include "app/ui/menu.h"
#include "model/catalogue.h"

namespace tallix::app {

void TreeSheet::ShowEditPanel(bool show) {
  host_.Equipment().Tree().SetEnabled(!show);
  pAddEdit_.SetVisible(show);
  if (show) {
    SetWindowPos(pAddEdit_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(pAddEdit_.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    SetFocus(leCaption_.edit.Handle());
  }
}

void TreeSheet::TreeMenuClick(int commandId) {
  // The command is told by the item's tag.
  const auto tag = static_cast<app::EditMode>(ui::ItemData(treeMenu_.get(), commandId));
  if (tag != app::EditMode::Add && tag != app::EditMode::Edit && tag != app::EditMode::Delete)
    return;
  if (host_.RefusedWhileSurveying()) return;
  editMode_ = tag;
  editTarget_ = nullptr;
  TTreeCheckListView& tree = host_.Equipment().Tree();
  if (editMode_ == app::EditMode::Add || editMode_ == app::EditMode::Edit) {
    HTREEITEM node = tree.Selected();
    if (TContainer* c = node ? EditableContainer(tree.Data(node)) : nullptr) {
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

void TreeSheet::DeleteSelected() {
  TTreeCheckListView& tree = host_.Equipment().Tree();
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

void TreeSheet::btAddEditClick() {
  if (host_.RefusedWhileSurveying()) return;
  ShowEditPanel(false);
  EquipmentView& view = host_.Equipment();
  TTreeCheckListView& tree = view.Tree();
  if (editMode_ == app::EditMode::Add) {
    auto* host = host_.Root().Add<THost>();
    host->Name = leHost_.edit.Text();
    host->Caption = leCaption_.edit.Text();
    host->Description = leDescription_.edit.Text();
    std::exception_ptr failure;
    try {
      LoadPropertyList(*host, host_.DataFolder() + kCatalogueFileName);
    } catch (...) {
      failure = std::current_exception();
    }
    // The host is shown whether or not the catalogue could be read.
    HTREEITEM node = tree.AddChild(nullptr, host->Caption, host);
    tree.BeginUpdate();
    view.AddHostNodes(*host, node);
    tree.EndUpdate();
    SetFocus(tree.Handle());
    tree.Select(node);
    if (failure) std::rethrow_exception(failure);
    editMode_ = app::EditMode::None;
  } else if (editMode_ == app::EditMode::Edit && editTarget_) {
    // The node that shows the target; the tree view was disabled meanwhile, so it is the
    // selected one unless a rebuild came in between.
    if (HTREEITEM node = view.NodeOfData(editTarget_)) tree.SetText(node, leCaption_.edit.Text());
    editTarget_->Name = leHost_.edit.Text();
    editTarget_->Caption = leCaption_.edit.Text();
    editTarget_->Description = leDescription_.edit.Text();
    editMode_ = app::EditMode::None;
  } else if (editMode_ != app::EditMode::Add && editMode_ != app::EditMode::Edit) {
    editMode_ = app::EditMode::None;
  }
}

void TreeSheet::btCancelClick() {
  editMode_ = app::EditMode::None;
  ShowEditPanel(false);
}

void TreeSheet::nRenameClick() {
  if (host_.RefusedWhileSurveying()) return;
  TTreeCheckListView& tree = host_.Equipment().Tree();
  if (HTREEITEM node = tree.Selected()) tree.EditLabel(node);
}

void TreeSheet::TreeViewEdited(HTREEITEM node, const std::string& text) {
  if (TContainer* c = EditableContainer(host_.Equipment().Tree().Data(node))) c->Caption = text;
}

void TreeSheet::TreeViewCheck(HTREEITEM node) {
  if (auto* c = static_cast<TContainer*>(host_.Equipment().Tree().Data(node))) c->Enabled = true;
}

void TreeSheet::TreeViewUnCheck(HTREEITEM node) {
  if (auto* c = static_cast<TContainer*>(host_.Equipment().Tree().Data(node))) c->Enabled = false;
}

void TreeSheet::CheckAllClick() {
  if (host_.RefusedWhileSurveying()) return;
  host_.Equipment().Tree().CheckAll();
}

void TreeSheet::UncheckAllClick() {
  if (host_.RefusedWhileSurveying()) return;
  host_.Equipment().Tree().UncheckAll();
}

}  // namespace tallix::app
