#pragma once
// The tabs of the main window. Each tab sheet is a TabSheet: it owns its controls, their
// layout and their handlers. The window gives each sheet its page, routes commands and
// notifications to it, and tells it when a survey starts and ends; what the sheets share
// (the tree, the survey, the dialogs, the equipment view, the catch point) they reach
// through SheetHost.
//
// Adding a tab: a class deriving from TabSheet in its own files (see net_sheet.h for the
// smallest one), its control ids in command_ids.h, and one line in MainWindow::MakeSheets().
#include <windows.h>

#include <functional>
#include <string>

#include "app/dialogs.h"
#include "app/survey_settings.h"
#include "app/ui/layout.h"
#include "app/ui/tooltip.h"
#include "model/tallix.h"

namespace tallix::app {

class EquipmentView;

// The design size of every page, at 96 DPI: the layouts of the sheets are drawn against it.
inline constexpr int kSheetDesignWidth = 311;
inline constexpr int kSheetDesignHeight = 271;

// The services of the main window that the sheets share.
class SheetHost {
 public:
  virtual HWND Window() const = 0;  // owner of message boxes and popup menus
  virtual HFONT Font() const = 0;
  virtual UINT Dpi() const = 0;
  virtual ui::Tooltip& Hints() = 0;
  virtual Dialogs& Boxes() = 0;
  virtual TTallix& Root() = 0;
  virtual EquipmentView& Equipment() = 0;
  // The data folder (with its trailing backslash): db.dat, WMI.lst, templates, reports.
  virtual const std::string& DataFolder() const = 0;

  // The one catch point: runs `handler`; a failure is shown in the error box and the
  // program goes on. Handlers the window routes to a sheet already run inside it; callbacks
  // a sheet binds itself (label clicks, key filters, events of its own objects) wrap their
  // work in it.
  virtual void RunHandler(const std::function<void()>& handler) = 0;
  virtual void ShowError(const std::string& message) = 0;

  // The survey. While it runs, commands that change or read the tree are refused.
  virtual bool SurveyRunning() const = 0;
  // True (after telling the user why) when a survey runs.
  virtual bool RefusedWhileSurveying() = 0;
  // Starts a survey of every enabled host; the sheets hear of it by OnSurveyStateChanged.
  virtual void StartSurvey() = 0;
  virtual void StopSurvey() = 0;
  virtual void SkipHost() = 0;
  // Gives up one host of a survey that asks several at once; the others go on.
  virtual void SkipHost(const THost& host) = 0;
  // The survey settings of Tallix.ini; a start takes them as they are then.
  virtual SurveySettings& Settings() = 0;
  // Writes them to Tallix.ini (failures as an Exception).
  virtual void SaveSettings() = 0;

  // Rebuilds the equipment view from the tree; the sheets hear of it by OnTreeShown.
  virtual void ShowTree() = 0;
  // Tells every sheet to let go of the containers it holds, before they are destroyed.
  virtual void ForgetContainers() = 0;
  virtual void SelectSheet(int index) = 0;
};

class TabSheet {
 public:
  explicit TabSheet(SheetHost& host) : host_(host) {}
  virtual ~TabSheet() = default;
  TabSheet(const TabSheet&) = delete;
  TabSheet& operator=(const TabSheet&) = delete;

  // The tab's caption.
  virtual std::string Caption() const = 0;
  // Creates the controls on `page`, the tab's page window; its controls' WM_COMMAND and
  // WM_NOTIFY reach the main window, which routes them back here.
  virtual void Create(HWND page) = 0;
  // Places the controls within `page` (after every size or DPI change).
  virtual void Layout(HWND page, UINT dpi) = 0;

  // A command (WM_COMMAND from a control or a menu the sheet owns); true when it was the
  // sheet's. Runs inside the catch point.
  virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  // A notification; true when it was the sheet's, with the window procedure's `result`.
  virtual bool OnNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
  // A message of the loop before the window's keyboard navigation sees it.
  enum class KeyRoute {
    Navigate,  // nothing special: the window's dialog navigation may take it
    Dispatch,  // the control it is for needs it as it is (e.g. Enter in an in-place edit)
    Handled,   // the sheet did what it means: neither navigated nor dispatched
  };
  virtual KeyRoute PreTranslate(const MSG& /*msg*/) { return KeyRoute::Navigate; }

  // A survey started or ended: lock or unlock what must not change meanwhile.
  virtual void OnSurveyStateChanged(bool /*running*/) {}
  // The equipment view was rebuilt from the tree (start, end of a survey, import...).
  virtual void OnTreeShown() {}
  // The window's close, first of its steps: end the sheet's own work (a walk, a report).
  virtual void OnClosing() {}
  // A pending edit must let go of the containers it holds (they are about to go).
  virtual void ForgetContainers() {}

  // A control of the sheet by its id, for tests; nullptr when it is not the sheet's.
  virtual HWND Control(int /*id*/) const { return nullptr; }

 protected:
  SheetHost& host_;
};

}  // namespace tallix::app
