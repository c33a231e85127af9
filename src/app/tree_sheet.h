#pragma once
// tsTree, " Оборудование ": the equipment view with its popup menu and the edit panel over
// it, and below it the survey button and the progress label.
#include <windows.h>
// (needs windows.h first)
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/sheet.h"
#include "app/ui/button.h"
#include "app/ui/label.h"
#include "app/ui/labeled_edit.h"
#include "app/ui/layout.h"
#include "app/ui/panel.h"
#include "platform/unique_handle.h"

namespace tallix::app {

// The command the edit panel was opened for; the values are the popup items' tags.
enum class EditMode : uint8_t { None = 0, Add = 1, Edit = 2, Delete = 3 };

class TreeSheet : public TabSheet {
 public:
  explicit TreeSheet(SheetHost& host);

  std::string Caption() const override { return " Оборудование "; }
  void Create(HWND page) override;
  void Layout(HWND page, UINT dpi) override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnNotify(NMHDR* header, LRESULT& result) override;
  KeyRoute PreTranslate(const MSG& msg) override;
  void ForgetContainers() override { editTarget_ = nullptr; }
  HWND Control(int id) const override;

  HMENU TreeMenu() const { return treeMenu_.get(); }
  app::EditMode EditMode() const { return editMode_; }
  TContainer* EditTarget() const { return editTarget_; }

  // The survey's progress, shown on the main thread.
  void SurveyConnect(THost& host);
  void SurveyGetInfo(THost& host, TItem& item, TValue& value, int32_t valIndex, int32_t valCount);
  void SurveyDisconnect(THost& host);
  // The first steps of the end of a survey: the button and the label.
  void SurveyEnded();
  // With several hosts at once, a line per host in flight is shown over the foot of the tree.
  void OnSurveyStateChanged(bool running) override;

 private:
  void CreateMenu();
  void BindTreeEvents();

  // Tree editing.
  void TreeMenuClick(int commandId);
  void DeleteSelected();
  void btAddEditClick();
  void btCancelClick();
  void nRenameClick();
  void TreeViewEdited(HTREEITEM node, const std::string& text);
  void TreeViewCheck(HTREEITEM node);
  void TreeViewUnCheck(HTREEITEM node);
  void CheckAllClick();
  void UncheckAllClick();
  void ShowEditPanel(bool show);
  void EnableTreeCommands(bool enabled);

  // Survey.
  void btEnumTallixClick();
  void ProgressLabelMouseUp();
  void HostLinesClick();
  void SetHostLine(const THost& host, const std::string& text);

  platform::MenuHandle treeMenu_;       // TreeViewMenu
  ui::Label progressLabel_;             // Label1
  HWND hostLines_ = nullptr;            // a list box; destroyed with the page
  std::vector<const THost*> inFlight_;  // the hosts of its lines, in order
  bool perHostLines_ = false;
  ui::Button btEnumTallix_;
  ui::Panel pAddEdit_;
  ui::LabeledEdit leCaption_, leHost_, leDescription_;
  ui::Button btAddEdit_, btCancel_;
  ui::AnchorLayout layout_, panelLayout_;

  app::EditMode editMode_ = app::EditMode::None;
  TContainer* editTarget_ = nullptr;
};

}  // namespace tallix::app
