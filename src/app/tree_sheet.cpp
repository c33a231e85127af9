// tsTree: its controls, their layout, and the routing of their commands and notifications.
#include "app/tree_sheet.h"

#include <commctrl.h>

#include "app/command_ids.h"
#include "app/equipment_view.h"
#include "app/ui/menu.h"

namespace tallix::app {

namespace {

// The edit panel's design size is the tree view's.
constexpr int kPanelDesignWidth = 311;
constexpr int kPanelDesignHeight = 210;

}  // namespace

TreeSheet::TreeSheet(SheetHost& host)
    : TabSheet(host),
      layout_(kSheetDesignWidth, kSheetDesignHeight),
      panelLayout_(kPanelDesignWidth, kPanelDesignHeight) {}

void TreeSheet::Create(HWND page) {
  HFONT font = host_.Font();
  BindTreeEvents();

  progressLabel_.Create({page, kProgressLabel, "-", font, true, false, true});
  progressLabel_.onMouseUp = [this] { host_.RunHandler([&] { ProgressLabelMouseUp(); }); };
  host_.Hints().Add(progressLabel_.Handle(),
                    "Нажмите чтобы прервать поиск информации о текущем хосте");
  btEnumTallix_.Create(page, kEnumButton, "Обновить", font);
  hostLines_ = CreateWindowExW(
      0, L"LISTBOX", L"", WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0,
      0, 0, 0, page, reinterpret_cast<HMENU>(kHostLines), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hostLines_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  host_.Hints().Add(hostLines_, "Нажмите на строку компьютера, чтобы прервать его опрос");

  pAddEdit_.Create({page, host_.Window(), kAddEditPanel, true, false});
  HWND panel = pAddEdit_.Handle();
  leCaption_.Create({panel, kEditCaption, "Наименование", font});
  leHost_.Create({panel, kEditHost, "Параметр", font});
  leDescription_.Create({panel, kEditDescription, "Описание", font});
  btAddEdit_.Create(panel, kAddEditOk, "ОК", font);
  btCancel_.Create(panel, kAddEditCancel, "Отмена", font);
  SendMessageW(btAddEdit_.Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);

  layout_.Add(host_.Equipment().Handle(), {0, 8, 311, 210}, ui::kAllSides);
  // One line of text above the button, never over it.
  layout_.Add(progressLabel_.Handle(), {8, 222, 301, 16}, ui::kLeft | ui::kRight | ui::kBottom);
  layout_.Add(btEnumTallix_.Handle(), {112, 240, 80, 25}, ui::kBottom);
  layout_.Add(hostLines_, {0, 146, 311, 72}, ui::kLeft | ui::kRight | ui::kBottom);
  layout_.Add(panel, {0, 8, 311, 210}, ui::kAllSides);
  leCaption_.AddTo(panelLayout_, {8, 24, 291, 21}, ui::kLeft | ui::kTop | ui::kRight);
  leHost_.AddTo(panelLayout_, {8, 68, 291, 21}, ui::kLeft | ui::kTop | ui::kRight);
  leDescription_.AddTo(panelLayout_, {8, 112, 291, 21}, ui::kLeft | ui::kTop | ui::kRight);
  panelLayout_.Add(btAddEdit_.Handle(), {72, 150, 75, 25}, ui::kTop);
  panelLayout_.Add(btCancel_.Handle(), {160, 150, 75, 25}, ui::kTop);

  CreateMenu();
}

void TreeSheet::CreateMenu() {
  treeMenu_.reset(CreatePopupMenu());
  ui::AppendItems(treeMenu_.get(), {{kTreeAdd, "Добавить"},
                                    {kTreeEdit, "Изменить"},
                                    {kTreeRename, "Переименовать"},
                                    {0, "-"},
                                    {kTreeDelete, "Удалить"},
                                    {0, "-"},
                                    {kCheckAll, "Отметить все"},
                                    {kUncheckAll, "Снять отметки со всех"}});
  // One handler serves add, edit and delete and tells them apart by these tags.
  ui::SetItemData(treeMenu_.get(), kTreeAdd, static_cast<ULONG_PTR>(app::EditMode::Add));
  ui::SetItemData(treeMenu_.get(), kTreeEdit, static_cast<ULONG_PTR>(app::EditMode::Edit));
  ui::SetItemData(treeMenu_.get(), kTreeDelete, static_cast<ULONG_PTR>(app::EditMode::Delete));
}

void TreeSheet::BindTreeEvents() {
  TTreeCheckListView& tree = host_.Equipment().Tree();
  tree.OnCheck = [this](HTREEITEM node) { TreeViewCheck(node); };
  tree.OnUnCheck = [this](HTREEITEM node) { TreeViewUnCheck(node); };
  tree.OnEdited = [this](HTREEITEM node, const std::string& text) {
    host_.RunHandler([&] { TreeViewEdited(node, text); });
  };
  tree.OnContextMenu = [this](HTREEITEM, POINT screen) {
    EnableTreeCommands(!host_.SurveyRunning());
    TrackPopupMenu(treeMenu_.get(), TPM_RIGHTBUTTON, screen.x, screen.y, 0, host_.Window(),
                   nullptr);
  };
  // Del deletes and F2 renames, as the popup menu does. Posted: the tree is inside its own
  // key handling here, and deleting nodes or starting an edit belongs after it.
  tree.OnKeyDown = [this](WORD key) {
    const int command = key == VK_DELETE ? kTreeDelete : key == VK_F2 ? kTreeRename : 0;
    if (command) PostMessageW(host_.Window(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  };
  tree.OnError = [this](const std::exception& e) { host_.ShowError(e.what()); };
  // A running survey reads the tree: no check changes and no renames meanwhile.
  tree.OnCanChange = [this](HTREEITEM) { return !host_.RefusedWhileSurveying(); };
}

void TreeSheet::EnableTreeCommands(bool enabled) {
  for (int id : {kTreeAdd, kTreeEdit, kTreeRename, kTreeDelete, kCheckAll, kUncheckAll})
    ui::EnableItem(treeMenu_.get(), id, enabled);
}

void TreeSheet::Layout(HWND page, UINT dpi) {
  layout_.Apply(page, dpi);
  panelLayout_.Apply(pAddEdit_.Handle(), dpi);
}

TabSheet::KeyRoute TreeSheet::PreTranslate(const MSG& msg) {
  // Label editing in the tree needs its Enter and Escape: no dialog navigation meanwhile.
  if (TreeView_GetEditControl(host_.Equipment().Handle())) return KeyRoute::Dispatch;
  // In the edit panel Enter confirms (or presses the focused button) and Escape cancels.
  if (msg.message != WM_KEYDOWN || !pAddEdit_.Visible()) return KeyRoute::Navigate;
  if (msg.hwnd != pAddEdit_.Handle() && !IsChild(pAddEdit_.Handle(), msg.hwnd))
    return KeyRoute::Navigate;
  if (msg.wParam == VK_ESCAPE) {
    SendMessageW(btCancel_.Handle(), BM_CLICK, 0, 0);
    return KeyRoute::Handled;
  }
  if (msg.wParam == VK_RETURN) {
    HWND button = msg.hwnd == btCancel_.Handle() ? btCancel_.Handle() : btAddEdit_.Handle();
    SendMessageW(button, BM_CLICK, 0, 0);
    return KeyRoute::Handled;
  }
  return KeyRoute::Navigate;
}

bool TreeSheet::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kTreeAdd:
    case kTreeEdit:
    case kTreeDelete:
      TreeMenuClick(id);
      return true;
    case kTreeRename:
      nRenameClick();
      return true;
    case kCheckAll:
      CheckAllClick();
      return true;
    case kUncheckAll:
      UncheckAllClick();
      return true;
    case kEnumButton:
      if (code == BN_CLICKED) btEnumTallixClick();
      return true;
    case kHostLines:
      if (code == LBN_SELCHANGE) HostLinesClick();
      return true;
    case kAddEditOk:
      if (code == BN_CLICKED) btAddEditClick();
      return true;
    case kAddEditCancel:
      if (code == BN_CLICKED) btCancelClick();
      return true;
  }
  return false;
}

bool TreeSheet::OnNotify(NMHDR* header, LRESULT& result) {
  return host_.Equipment().Tree().HandleNotify(header, result);
}

HWND TreeSheet::Control(int id) const {
  switch (id) {
    case kTreeView:
      return host_.Equipment().Handle();
    case kHostLines:
      return hostLines_;
    case kProgressLabel:
      return progressLabel_.Handle();
    case kEnumButton:
      return btEnumTallix_.Handle();
    case kAddEditPanel:
      return pAddEdit_.Handle();
    case kEditCaption:
      return leCaption_.edit.Handle();
    case kEditHost:
      return leHost_.edit.Handle();
    case kEditDescription:
      return leDescription_.edit.Handle();
    case kAddEditOk:
      return btAddEdit_.Handle();
    case kAddEditCancel:
      return btCancel_.Handle();
  }
  return nullptr;
}

}  // namespace tallix::app
