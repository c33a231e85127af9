#pragma once
// Command and control identifiers of the main window.

namespace tallix::app {

enum CommandId : int {
  // Main menu MainMenu1 (the window's).
  kSaveTree = 101,
  kImportOpen = 102,
  kExportOpen = 103,
  kImportFromHopvane = 104,
  kExit = 105,
  kAbout = 106,
  // Popup menu TreeViewMenu (tsTree's).
  kTreeAdd = 201,
  kTreeEdit = 202,
  kTreeRename = 203,
  kTreeDelete = 204,
  kCheckAll = 205,
  kUncheckAll = 206,
  // Each further sheet takes commands of its own from 300 on, 100 a sheet.
};

// Controls: the frame from 1000, each sheet 100 ids of its own from 1100 (tsTree), 1200
// (tsNet), 1300 (tsReport), 1400 (tsOptions); a new sheet takes the next hundred.
enum ControlId : int {
  kPageControl = 1000,
  kSheetTree = 1001,
  kSheetNet = 1002,
  kSheetReport = 1003,
  kSheetOptions = 1004,
  // tsTree
  kTreeView = 1100,
  kProgressLabel = 1101,  // Label1
  kEnumButton = 1102,     // btEnumTallix
  kHostLines = 1109,      // a progress line per host in flight
  kAddEditPanel = 1103,
  kEditCaption = 1104,
  kEditHost = 1105,
  kEditDescription = 1106,
  kAddEditOk = 1107,
  kAddEditCancel = 1108,
  // tsNet, tsReport
  kNetResources = 1200,  // tvResources
  kNetEnum = 1201,       // btNetEnum
  kNetNew = 1202,        // btNetNew
  kNetAdd = 1203,        // btNetAdd
  kNetRange = 1204,
  kNetRangeCaption = 1205,
  kNetProgress = 1206,
  kNetSource = 1207,
  kNetSourceCaption = 1208,
  kNetServer = 1209,  // the directory's fields
  kNetServerCaption = 1210,
  kNetBase = 1211,
  kNetBaseCaption = 1212,
  kNetAge = 1213,
  kNetAgeCaption = 1214,
  kTemplatesLabel = 1300,  // Label2
  kTemplates = 1301,       // cbTemplates
  kReportType = 1302,      // gbReportType
  kReportDoc = 1303,       // cbDoc
  kReportRTF = 1304,       // cbRTF
  kReportHTML = 1305,      // cbHTML
  kReportHTMLArch = 1306,  // cbHTMLArch
  kShowProcess = 1307,     // cbShowProcess
  kOpenReport = 1308,      // cbOpenReport
  kReportButton = 1309,    // btReport
  kOwnFormatsLabel = 1310,
  kReportPlainHTML = 1311,  // the program's own HTML page
  kReportCSV = 1312,
  kReportStatus = 1313,
  // tsOptions
  kUser = 1400,
  kPassword = 1401,
  kInfo = 1402,
  kLimitCaption = 1403,  // Label3
  kLimit = 1404,
  kLimitUpDown = 1405,
  kClassTimeoutCaption = 1406,
  kClassTimeout = 1407,
  kClassTimeoutUpDown = 1408,
  kHostTimeoutCaption = 1409,
  kHostTimeout = 1410,
  kHostTimeoutUpDown = 1411,
  kParallelCaption = 1412,
  kParallel = 1413,
  kParallelUpDown = 1414,
};

}  // namespace tallix::app
