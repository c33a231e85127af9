#pragma once
// Command and control identifiers of the main window.

namespace tallix::app {

enum CommandId : int {
  // Main menu MainMenu1.
  kSaveTree = 101,
  kImportOpen = 102,
  kExportOpen = 103,
  kImportFromHopvane = 104,
  kExit = 105,
  kAbout = 106,  // N5
  // Popup menu TreeViewMenu.
  kTreeAdd = 201,
  kTreeEdit = 202,
  kTreeRename = 203,
  kTreeDelete = 204,
  kCheckAll = 205,    // N6
  kUncheckAll = 206,  // N7
};

enum ControlId : int {
  kPageControl = 1000,
  kSheetTree = 1001,
  kSheetNet = 1002,
  kSheetReport = 1003,
  kSheetOptions = 1004,
  // tsTree
  kTreeView = 1100,
  kLabel1 = 1101,
  kEnumButton = 1102,  // btEnumTallix
  kAddEditPanel = 1103,
  kEditCaption = 1104,
  kEditHost = 1105,
  kEditDescription = 1106,
  kAddEditOk = 1107,
  kAddEditCancel = 1108,
  // tsNet, tsReport (their own tasks fill them)
  kNetNote = 1200,
  kReportNote = 1300,
  // tsOptions
  kUser = 1400,
  kPassword = 1401,
  kInfo = 1402,
  kLabel3 = 1403,
  kLimit = 1404,
  kLimitUpDown = 1405,
};

}  // namespace tallix::app
