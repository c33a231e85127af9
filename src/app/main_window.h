#pragma once
// TfrmTallix, the program's only window: its frame (tabs, main menu, hints), the start-up and
// close sequences, the File menu and the About box. Each tab is a TabSheet (sheet.h) that
// owns its controls and handlers; the window owns what they share: the tree, the survey,
// the dialogs, the equipment view and the catch point.
//
// The window is made against a data folder and a Dialogs object, so that tests can run it
// in-process against a folder of their own and answer its message boxes and file dialog.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/equipment_view.h"
#include "app/sheet.h"
#include "app/tree_sheet.h"
#include "app/ui/panel.h"
#include "app/ui/tab_control.h"
#include "app/ui/tooltip.h"
#include "files/file_lock.h"
#include "model/tallix.h"
#include "platform/gdi.h"
#include "platform/unique_handle.h"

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

class NetSheet;

class MainWindow : private SheetHost {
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
  HMENU TreeMenu() const { return treeSheet_->TreeMenu(); }
  ui::TabControl& PageControl() { return pageControl_; }
  TTreeCheckListView& TreeView() { return equipment_->Tree(); }
  ui::Tooltip& Hints() override { return hints_; }
  TTallix& Root() override { return *root_; }
  const std::string& DataFolder() const override { return dataFolder_; }
  std::string StorePath() const;
  app::EditMode EditMode() const { return treeSheet_->EditMode(); }
  TContainer* EditTarget() const { return treeSheet_->EditTarget(); }
  const std::string& OpenDialogFileName() const { return openDialogFileName_; }
  TabSheet& SheetAt(int index) { return *sheets_.at(static_cast<size_t>(index)); }

  // Tree presentation.
  void ShowTree(TTallix& root);
  void AddHostNodes(THost& host, HTREEITEM hostNode) { equipment_->AddHostNodes(host, hostNode); }
  int IndexOfNodeData(const void* data) const { return equipment_->IndexOfNodeData(data); }

 private:
  // SheetHost.
  HWND Window() const override { return hwnd_; }
  HFONT Font() const override { return font_.get(); }
  UINT Dpi() const override { return dpi_; }
  Dialogs& Boxes() override { return dialogs_; }
  EquipmentView& Equipment() override { return *equipment_; }
  void RunHandler(const std::function<void()>& handler) override;
  void ShowError(const std::string& message) override;
  bool SurveyRunning() const override { return root_ && root_->Active(); }
  bool RefusedWhileSurveying() override;
  void StartSurvey() override;
  void StopSurvey() override { root_->StopSurvey(); }
  void SkipHost() override { root_->SkipHost(); }
  void SkipHost(const THost& host) override;
  SurveySettings& Settings() override { return settings_; }
  void SaveSettings() override;
  void ShowTree() override { ShowTree(*root_); }
  void ForgetContainers() override;
  void SelectSheet(int index) override { pageControl_.Select(index); }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);

  // Frame.
  void MakeSheets();
  void CreateFrame();
  void CreateMenus();
  void MakeFont();
  void ApplyFont();
  void Layout();
  void OnDpiChanged(UINT dpi, const RECT* suggested);
  void OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(NMHDR* header);
  void OnInitMenuPopup(HMENU menu);
  void NotifySurveyState(bool running);

  // Start-up and close.
  void FormCreate();
  void LoadStore();
  void FormClose();
  void nExitClick();
  // The end of a survey (OnGetInfoTerminate), also run by the close.
  void SurveyTerminate();

  // File menu and About.
  // The shared file dialog, as the save dialog for the commands that write the file.
  bool AskFileName(std::string& fileName, bool save);
  void ExportOpenClick();
  void ImportOpenClick();
  void SaveTreeClick();
  void ImportFromHopvaneClick();
  void AboutClick();
  void ForgetEditTarget() { ForgetContainers(); }

  Dialogs& dialogs_;
  std::string dataFolder_;
  // One writer per store: held from before db.dat is read until the window is gone.
  FileLock storeLock_;
  SurveySettings settings_;
  bool quitOnClose_ = true;
  std::unique_ptr<TTallix> root_;

  HWND hwnd_ = nullptr;
  UINT dpi_ = 96;
  platform::FontHandle font_;
  platform::MenuHandle mainMenu_;  // owned until the window takes it

  ui::TabControl pageControl_;
  std::vector<std::unique_ptr<ui::Panel>> pages_;
  ui::Tooltip hints_;
  std::unique_ptr<EquipmentView> equipment_;
  // The sheets in tab order, and the ones the window itself calls on.
  std::vector<std::unique_ptr<TabSheet>> sheets_;
  TreeSheet* treeSheet_ = nullptr;
  NetSheet* netSheet_ = nullptr;

  std::string openDialogFileName_;  // the shared dialog keeps the last name chosen
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace tallix::app
