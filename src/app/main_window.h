#pragma once
// TfrmTallix, the program's only window: its frame (tabs, menus, hints), the start-up and
// close sequences, the equipment tree's presentation and editing, the survey tab, the
// options tab, the File menu and the About box.
//
// The window is made against a data folder and a Dialogs object, so that tests can run it
// in-process against a folder of their own and answer its message boxes and file dialog.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/dialogs.h"
#include "app/ui/button.h"
#include "app/ui/handles.h"
#include "app/ui/label.h"
#include "app/ui/labeled_edit.h"
#include "app/ui/layout.h"
#include "app/ui/memo.h"
#include "app/ui/panel.h"
#include "app/ui/tab_control.h"
#include "app/ui/tooltip.h"
#include "app/ui/updown.h"
#include "controls/check_image_list.h"
#include "controls/tree_check_list_view.h"
#include "model/tallix.h"
#include "text/file_lock.h"

namespace tallix::app {

inline constexpr wchar_t kWindowClass[] = L"TfrmTallix";
inline constexpr char kProgramTitle[] = "Tallix";
inline constexpr char kQuestionCaption[] = "Внимание!";

struct MainWindowOptions {
  std::string dataFolder;                // with its trailing backslash; empty: the executable's
  Dialogs* dialogs = nullptr;            // required; outlives the window
  std::unique_ptr<SurveyEngine> engine;  // attached to the tree; none: surveys do nothing
  bool quitOnClose = true;               // the close ends the message loop (PostQuitMessage)
};

// Tab sheets in order.
enum Sheet : int { tsTree = 0, tsNet = 1, tsReport = 2, tsOptions = 3 };

class MainWindow {
 public:
  // Creates the window (hidden) and runs the start-up sequence; the missing-store question
  // comes up before the window is shown. A store that another program holds for writing
  // (tallixctl survey, say) stops the start before any window exists: an Exception whose
  // message names the holder, and db.dat is neither read nor written.
  explicit MainWindow(MainWindowOptions options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void Show(int cmdShow);
  HWND Handle() const { return hwnd_; }
  bool Closed() const { return closed_; }
  // Keyboard navigation between the controls; true when the message was handled.
  bool PreTranslate(MSG& msg);

  // What tests and the entry need to see.
  HWND Control(int id) const;
  HMENU MainMenu() const { return mainMenu_.get(); }
  HMENU TreeMenu() const { return treeMenu_.get(); }
  ui::TabControl& PageControl() { return pageControl_; }
  TTreeCheckListView& TreeView() { return *treeView_; }
  ui::Tooltip& Hints() { return hints_; }
  TTallix& Root() { return *root_; }
  const std::string& DataFolder() const { return dataFolder_; }
  std::string StorePath() const;
  uint8_t EditMode() const { return editMode_; }
  TContainer* EditTarget() const { return editTarget_; }
  const std::string& OpenDialogFileName() const { return openDialogFileName_; }

  // Tree presentation.
  void ShowTree(TTallix& root);
  void AddHostNodes(THost& host, HTREEITEM hostNode);
  int IndexOfNodeData(const void* data) const;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
  // The one catch point of every handler: a failure goes to the error box, the program goes on.
  template <class F>
  void Guard(F&& handler);
  void ShowError(const std::string& message);
  // While a survey runs, commands that change or read the tree are refused with a message.
  bool RefusedWhileSurveying();

  // Frame.
  void CreateFrame();
  void CreateTreeSheet();
  void CreateNetSheet();
  void CreateReportSheet();
  void CreateOptionsSheet();
  void CreateMenus();
  void MakeFont();
  void ApplyFont();
  void Layout();
  void OnDpiChanged(UINT dpi, const RECT* suggested);
  void OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(NMHDR* header);
  void OnInitMenuPopup(HMENU menu);
  void EnableTreeCommands(HMENU menu, bool enabled);

  // Start-up and close.
  void FormCreate();
  void LoadStore();
  void FormClose();
  void nExitClick();

  // Tree editing.
  void TreeMenuClick(int commandId);
  void DeleteSelected();
  void btAddEditClick();
  void btCancelClick();
  void nRenameClick();
  void TreeViewEdited(HTREEITEM node, const std::string& text);
  void TreeViewCheck(HTREEITEM node);
  void TreeViewUnCheck(HTREEITEM node);
  void N6Click();
  void N7Click();
  HTREEITEM NodeOfData(const void* data) const;
  void ShowEditPanel(bool show);
  // Forgets a pending edit's target before the containers it may be are destroyed.
  void ForgetEditTarget() { editTarget_ = nullptr; }

  // Survey tab.
  void btEnumTallixClick();
  void Label1MouseUp();
  void SurveyConnect(THost& host);
  void SurveyGetInfo(THost& host, TItem& item, TValue& value, int32_t valIndex, int32_t valCount);
  void SurveyDisconnect(THost& host);
  void SurveyTerminate();
  void SetSurveyLock(bool locked);

  // Options tab.
  void FillOptions(const TTallix& root);
  void leUserKeyUp();
  void edLimitChange();
  bool edLimitKeyPress(wchar_t ch);

  // File menu and About.
  // The shared file dialog, as the save dialog for the commands that write the file.
  bool AskFileName(std::string& fileName, bool save);
  void ExportOpenClick();
  void ImportOpenClick();
  void SaveTreeClick();
  void ImportFromHopvaneClick();
  void N5Click();

  Dialogs& dialogs_;
  std::string dataFolder_;
  // One writer per store: held from before db.dat is read until the window is gone.
  FileLock storeLock_;
  bool quitOnClose_ = true;
  std::unique_ptr<TTallix> root_;

  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  ui::FontHandle font_;
  ui::MenuHandle mainMenu_;  // owned until the window takes it
  ui::MenuHandle treeMenu_;
  ImageListOwner checkImages_;

  ui::TabControl pageControl_;
  ui::Panel sheets_[4];
  ui::Tooltip hints_;
  // tsTree
  std::unique_ptr<TTreeCheckListView> treeView_;
  ui::Label label1_;
  ui::Button btEnumTallix_;
  ui::Panel pAddEdit_;
  ui::LabeledEdit leCaption_, leHost_, leDescription_;
  ui::Button btAddEdit_, btCancel_;
  // tsNet, tsReport
  ui::Label netNote_, reportNote_;
  // tsOptions
  ui::LabeledEdit leUser_, lePassword_;
  ui::Memo mInfo_;
  ui::Label label3_;
  ui::Edit edLimit_;
  ui::UpDown udLimit_;

  ui::AnchorLayout treeLayout_, netLayout_, reportLayout_, optionsLayout_, panelLayout_;

  uint8_t editMode_ = 0;  // 0 nothing pending, 1 add, 2 edit, 3 delete
  TContainer* editTarget_ = nullptr;
  std::string openDialogFileName_;  // the shared dialog keeps the last name chosen
  bool fillingOptions_ = false;     // refilling the fields changes no setting
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace tallix::app
