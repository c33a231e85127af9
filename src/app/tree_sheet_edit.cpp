// tsTree: the popup menu's editing commands and the edit panel.
#include <algorithm>

#include "app/command_ids.h"
#include "app/equipment_view.h"
#include "app/long_work.h"
#include "app/tree_sheet.h"
#include "app/ui/menu.h"
#include "model/catalogue.h"

namespace tallix::app {

void TreeSheet::ShowEditPanel(bool show) {
  TTreeCheckListView& tree = host_.Equipment().Tree();
  tree.SetEnabled(!show);
  pAddEdit_.SetVisible(show);
  if (show) {
    SetWindowPos(pAddEdit_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RedrawWindow(pAddEdit_.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    SetFocus(leCaption_.edit.Handle());
  } else {
    // The focus was on a control that is hidden now: back to the tree.
    SetFocus(tree.Handle());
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
      leDescription_.edit.SetText(c->Description());
    }
    ShowEditPanel(true);
  } else {
    DeleteSelected();
  }
}

void TreeSheet::DeleteSelected() {
  EquipmentView& view = host_.Equipment();
  TTreeCheckListView& tree = view.Tree();
  const std::vector<HTREEITEM> selected = tree.SelectionSet();
  auto isSelectedContainer = [&](HTREEITEM node) {
    return EditableContainer(tree.Data(node)) &&
           std::find(selected.begin(), selected.end(), node) != selected.end();
  };
  std::vector<HTREEITEM> doomed;
  for (HTREEITEM node : selected) {
    if (!EditableContainer(tree.Data(node))) continue;  // value lines stay
    // A class whose host goes too goes with it.
    bool underDoomed = false;
    for (HTREEITEM p = tree.Parent(node); p && !underDoomed; p = tree.Parent(p))
      underDoomed = isSelectedContainer(p);
    if (!underDoomed) doomed.push_back(node);
  }
  tree.BeginUpdate();
  try {
    for (HTREEITEM node : doomed) {
      TContainer* c = EditableContainer(tree.Data(node));
      for (TContainer* t = editTarget_; t; t = t->Owner())
        if (t == c) editTarget_ = nullptr;
      view.DeleteNode(node);
      c->Owner()->Remove(c);
    }
  } catch (...) {
    tree.EndUpdate();
    throw;
  }
  tree.EndUpdate();
}

void TreeSheet::btAddEditClick() {
  if (host_.RefusedWhileSurveying()) return;
  ShowEditPanel(false);
  EquipmentView& view = host_.Equipment();
  TTreeCheckListView& tree = view.Tree();
  if (editMode_ == app::EditMode::Add) {
    std::exception_ptr failure;
    THost& host = AddCatalogueHostFromFile(
        host_.Root(),
        {leHost_.edit.Text(), leCaption_.edit.Text(), leDescription_.edit.Text(), false},
        host_.DataFolder() + kCatalogueFileName, failure);
    // The host is shown whether or not the catalogue could be read.
    HTREEITEM node = tree.AddChild(nullptr, host.Caption, &host);
    tree.BeginUpdate();
    view.AddHostNodes(host, node);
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
    editTarget_->SetDescription(leDescription_.edit.Text());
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
  if (TreeView_GetEditControl(tree.Handle())) return;  // already being renamed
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
  LongWork work(host_.Window(), "Отметка всех узлов...", IsLargeTree(host_.Root()));
  host_.Equipment().SetAllChecked(host_.Root(), true);
}

void TreeSheet::UncheckAllClick() {
  if (host_.RefusedWhileSurveying()) return;
  LongWork work(host_.Window(), "Снятие отметок...", IsLargeTree(host_.Root()));
  host_.Equipment().SetAllChecked(host_.Root(), false);
}

}  // namespace tallix::app
