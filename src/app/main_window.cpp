// The frame of the main window: creation, layout, menus, message dispatch, start-up and
// close.
#include "app/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include "app/command_ids.h"
#include "app/store_file.h"
#include "app/ui/menu.h"
#include "app/ui/win_text.h"
#include "store/store.h"
#include "text/error.h"
#include "worker/error_box.h"

namespace tallix::app {

namespace {

// Outer size of the window and the design size of its tab sheets, at 96 DPI.
constexpr int kWindowWidth = 327;
constexpr int kWindowHeight = 349;
constexpr int kSheetWidth = 311;
constexpr int kSheetHeight = 271;

constexpr char kMissingStoreText[] =
    "Не найден файл базы Tallix: db.dat\n\rПросканировать сетевое окружение?";

void RegisterWindowClass(WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  // A second window in the same process (tests) finds the class already there.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception("Cannot register the main window class");
}

// The window holds the store for its whole run. Held by another program, it does not start:
// a read-only window would show a tree that the holder is about to replace, and a survey or
// an edit made in it could not be kept; the holders are commands that end by themselves.
FileLock LockStoreOrExplain(const std::string& storePath) {
  try {
    return LockStore(storePath);
  } catch (const EFileLocked& e) {
    throw Exception("Файл базы Tallix занят: " + storePath + "\n\rЕго сейчас записывает " +
                    e.Holder() +
                    ".\n\rЗапустите Tallix снова, когда эта программа закончит работу.");
  }
}

}  // namespace

MainWindow::MainWindow(MainWindowOptions options)
    : dialogs_(*options.dialogs),
      dataFolder_(options.dataFolder.empty() ? ExecutableFolder() : options.dataFolder),
      quitOnClose_(options.quitOnClose),
      treeLayout_(kSheetWidth, kSheetHeight),
      netLayout_(kSheetWidth, kSheetHeight),
      reportLayout_(kSheetWidth, kSheetHeight),
      optionsLayout_(kSheetWidth, kSheetHeight),
      panelLayout_(kSheetWidth, 210) {
  if (!dataFolder_.empty() && dataFolder_.back() != '\\' && dataFolder_.back() != '/')
    dataFolder_ += '\\';
  storeLock_ = LockStoreOrExplain(StorePath());
  SetApplicationTitle(kProgramTitle);
  RegisterWindowClass(&MainWindow::WndProc);

  const UINT systemDpi = GetDpiForSystem();
  const int width = ui::Scale(kWindowWidth, systemDpi);
  const int height = ui::Scale(kWindowHeight, systemDpi);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - width) / 2;
  const int y = work.top + (work.bottom - work.top - height) / 2;
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, ui::Wide(kProgramTitle).c_str(),
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                          nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) throw Exception("Cannot create the main window");
  try {
    dpi_ = GetDpiForWindow(hwnd_);
    if (dpi_ != systemDpi) {
      SetWindowPos(hwnd_, nullptr, 0, 0, ui::Scale(kWindowWidth, dpi_),
                   ui::Scale(kWindowHeight, dpi_), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    root_ = std::make_unique<TTallix>();
    if (options.engine) root_->AttachEngine(std::move(options.engine));
    CreateFrame();
    Layout();
    FormCreate();
  } catch (...) {
    // No destructor runs for a constructor that throws: the window must not outlive this
    // object with its pointer, or the error box's message loop would reach a dead object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    throw;
  }
}

MainWindow::~MainWindow() {
  // The engine stops its worker before the tree goes (TTallix's destructor); the window
  // goes after, so no late update can reach a destroyed control.
  root_.reset();
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void MainWindow::Show(int cmdShow) {
  ShowWindow(hwnd_, cmdShow);
  UpdateWindow(hwnd_);
}

bool MainWindow::PreTranslate(MSG& msg) {
  if (!hwnd_ || closed_) return false;
  // Label editing in the tree needs its Enter and Escape.
  if (treeView_ && TreeView_GetEditControl(treeView_->Handle())) return false;
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

std::string MainWindow::StorePath() const { return dataFolder_ + kStoreFileName; }

template <class F>
void MainWindow::Guard(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unknown error");
  }
}

void MainWindow::ShowError(const std::string& message) {
  dialogs_.Message(hwnd_, message, kProgramTitle, MB_OK | MB_ICONERROR);
}

bool MainWindow::RefusedWhileSurveying() {
  if (!root_ || !root_->Active()) return false;
  dialogs_.Message(hwnd_, "Идет опрос оборудования.\n\rДождитесь его окончания или прервите его.",
                   kQuestionCaption, MB_OK | MB_ICONWARNING);
  return true;
}

// ---- Frame ----

void MainWindow::MakeFont() {
  // The designer's "MS Sans Serif" is a bitmap font many systems lack; the dialog font
  // alias picks the system's own UI face at the same 8 points.
  font_.reset(CreateFontW(-MulDiv(8, static_cast<int>(dpi_), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg 2"));
}

void MainWindow::ApplyFont() {
  EnumChildWindows(
      hwnd_,
      [](HWND child, LPARAM font) -> BOOL {
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font_.get()));
  SendMessageW(hints_.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
}

void MainWindow::CreateFrame() {
  MakeFont();
  HFONT font = font_.get();
  hints_.Create(hwnd_, font);
  SendMessageW(hints_.Handle(), TTM_SETMAXTIPWIDTH, 0, ui::Scale(300, dpi_));
  pageControl_.Create(hwnd_, kPageControl, font);
  // The designer's narrow buttons: all four tabs fit the window's width in one row.
  pageControl_.SetPadding(ui::Scale(4, dpi_), ui::Scale(3, dpi_));
  const int sheetIds[4] = {kSheetTree, kSheetNet, kSheetReport, kSheetOptions};
  for (int i = 0; i < 4; ++i) sheets_[i].Create({hwnd_, hwnd_, sheetIds[i]});
  CreateTreeSheet();
  CreateNetSheet();
  CreateReportSheet();
  CreateOptionsSheet();
  pageControl_.AddPage(" Оборудование ", sheets_[tsTree].Handle());
  pageControl_.AddPage("Сетевое окружение", sheets_[tsNet].Handle());
  pageControl_.AddPage(" Отчет ", sheets_[tsReport].Handle());
  pageControl_.AddPage("Опции", sheets_[tsOptions].Handle());
  pageControl_.Select(tsTree);
  CreateMenus();
}

void MainWindow::CreateTreeSheet() {
  HWND sheet = sheets_[tsTree].Handle();
  HFONT font = font_.get();
  TreeCheckListViewArgs args;
  args.parent = sheet;
  args.id = kTreeView;
  args.font = font;
  treeView_ = std::make_unique<TTreeCheckListView>(args);
  // The edit panel lies over the tree view: the tree must not paint over it.
  SetWindowLongPtrW(treeView_->Handle(), GWL_STYLE,
                    GetWindowLongPtrW(treeView_->Handle(), GWL_STYLE) | WS_CLIPSIBLINGS);
  treeView_->SetCheckChildNodes(true);
  treeView_->SetDefaultStateList(false);
  checkImages_ = CreateCheckImageList(StateImageSize(dpi_));
  treeView_->SetStateImages(checkImages_.Get());
  treeView_->OnCheck = [this](HTREEITEM node) { TreeViewCheck(node); };
  treeView_->OnUnCheck = [this](HTREEITEM node) { TreeViewUnCheck(node); };
  treeView_->OnEdited = [this](HTREEITEM node, const std::string& text) {
    Guard([&] { TreeViewEdited(node, text); });
  };
  treeView_->OnContextMenu = [this](HTREEITEM, POINT screen) {
    EnableTreeCommands(treeMenu_.get(), !root_->Active());
    TrackPopupMenu(treeMenu_.get(), TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr);
  };
  treeView_->OnError = [this](const std::exception& e) { ShowError(e.what()); };

  label1_.Create({sheet, kLabel1, "-", font, true});
  label1_.onMouseUp = [this] { Guard([&] { Label1MouseUp(); }); };
  hints_.Add(label1_.Handle(), "Нажмите чтобы прервать поиск информации о текущем хосте");
  btEnumTallix_.Create(sheet, kEnumButton, "Обновить", font);

  pAddEdit_.Create({sheet, hwnd_, kAddEditPanel, true, false});
  HWND panel = pAddEdit_.Handle();
  leCaption_.Create({panel, kEditCaption, "Наименование", font});
  leHost_.Create({panel, kEditHost, "Параметр", font});
  leDescription_.Create({panel, kEditDescription, "Описание", font});
  btAddEdit_.Create(panel, kAddEditOk, "ОК", font);
  btCancel_.Create(panel, kAddEditCancel, "Отмена", font);

  treeLayout_.Add(treeView_->Handle(), {0, 8, 311, 210}, ui::kAllSides);
  treeLayout_.Add(label1_.Handle(), {8, 224, 301, 20}, ui::kLeft | ui::kRight | ui::kBottom);
  treeLayout_.Add(btEnumTallix_.Handle(), {112, 240, 80, 25}, ui::kBottom);
  treeLayout_.Add(panel, {0, 8, 311, 210}, ui::kAllSides);
  // Inside the panel (its design size is the tree view's).
  leCaption_.AddTo(panelLayout_, {8, 24, 291, 21}, ui::kLeft | ui::kTop | ui::kRight);
  leHost_.AddTo(panelLayout_, {8, 68, 291, 21}, ui::kLeft | ui::kTop | ui::kRight);
  leDescription_.AddTo(panelLayout_, {8, 112, 291, 21}, ui::kLeft | ui::kTop | ui::kRight);
  panelLayout_.Add(btAddEdit_.Handle(), {72, 150, 75, 25}, ui::kTop);
  panelLayout_.Add(btCancel_.Handle(), {160, 150, 75, 25}, ui::kTop);
}

void MainWindow::CreateNetSheet() {
  HWND sheet = sheets_[tsNet].Handle();
  netNote_.Create({sheet, kNetNote,
                   "Здесь будет список серверов сетевого окружения: их поиск и добавление "
                   "в дерево оборудования.",
                   font_.get()});
  netLayout_.Add(netNote_.Handle(), {8, 8, 295, 60}, ui::kLeft | ui::kTop | ui::kRight);
}

void MainWindow::CreateReportSheet() {
  HWND sheet = sheets_[tsReport].Handle();
  reportNote_.Create({sheet, kReportNote,
                      "Здесь будут шаблоны отчетов и построение отчетов по опросу "
                      "оборудования.",
                      font_.get()});
  reportLayout_.Add(reportNote_.Handle(), {8, 8, 295, 60}, ui::kLeft | ui::kTop | ui::kRight);
}

void MainWindow::CreateOptionsSheet() {
  HWND sheet = sheets_[tsOptions].Handle();
  HFONT font = font_.get();
  leUser_.Create({sheet, kUser, "Пользователь (логин)", font});
  lePassword_.Create({sheet, kPassword, "Пароль", font, true});
  leUser_.edit.onKeyUp = [this] { Guard([&] { leUserKeyUp(); }); };
  lePassword_.edit.onKeyUp = [this] { Guard([&] { leUserKeyUp(); }); };
  mInfo_.Create(
      sheet, kInfo,
      {"Данные настройки ", "необходимы для опроса сети ", "в целях получения WMI ", "информации. ",
       "Предпочтительно указать ", "пароль и \"логин\" ", "администратора домена."},
      font);
  label3_.Create(
      {sheet, kLabel3, "Ограничение на количество полученных свойств:", font, false, true});
  hints_.Add(label3_.Handle(), "Например: количество записей в системном логе удаленного хоста");
  edLimit_.Create({sheet, kLimit, "0", font});
  hints_.Add(edLimit_.Handle(), "0 - без ограничения");
  edLimit_.onChar = [this](wchar_t ch) { return edLimitKeyPress(ch); };
  udLimit_.Create(sheet, kLimitUpDown, edLimit_.Handle(), 0, 10000);
  fillingOptions_ = true;
  udLimit_.SetPosition(0);
  fillingOptions_ = false;

  leUser_.AddTo(optionsLayout_, {8, 24, 121, 21});
  lePassword_.AddTo(optionsLayout_, {8, 64, 121, 21});
  // The system's UI face is wider than the designer's: the memo and the label take the room
  // up to the sheet's right edge, so that no line wraps or is cut.
  optionsLayout_.Add(mInfo_.Handle(), {136, 8, 170, 97}, ui::kTopLeft);
  optionsLayout_.Add(label3_.Handle(), {8, 104, 298, 13}, ui::kTopLeft);
  optionsLayout_.Add(edLimit_.Handle(), {8, 120, 49, 21}, ui::kTopLeft);
  optionsLayout_.Add(udLimit_.Handle(), {57, 120, 17, 21}, ui::kTopLeft);
}

void MainWindow::CreateMenus() {
  mainMenu_.reset(CreateMenu());
  HMENU file = CreatePopupMenu();
  ui::AppendItems(file, {{kSaveTree, "Сохранить дерево"},
                         {0, "-"},  // N3
                         {kImportOpen, "Импорт из открытого формата"},
                         {kExportOpen, "Экспорт в открытый формат"},
                         {0, "-"},  // N2
                         {kImportFromHopvane, "Импорт схемы из Hopvane"},
                         {0, "-"},  // N1
                         {kExit, "Выход"}});
  ui::AppendPopup(mainMenu_.get(), "Файл", file);  // asdf1
  ui::AppendCommand(mainMenu_.get(), kAbout, "О программе");
  SetMenu(hwnd_, mainMenu_.get());

  treeMenu_.reset(CreatePopupMenu());
  ui::AppendItems(treeMenu_.get(), {{kTreeAdd, "Добавить"},
                                    {kTreeEdit, "Изменить"},
                                    {kTreeRename, "Переименовать"},
                                    {0, "-"},  // N4
                                    {kTreeDelete, "Удалить"},
                                    {0, "-"},  // N8
                                    {kCheckAll, "Отметить все"},
                                    {kUncheckAll, "Снять отметки со всех"}});
}

void MainWindow::Layout() {
  if (!hwnd_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  pageControl_.Place(client);
  treeLayout_.Apply(sheets_[tsTree].Handle(), dpi_);
  panelLayout_.Apply(pAddEdit_.Handle(), dpi_);
  netLayout_.Apply(sheets_[tsNet].Handle(), dpi_);
  reportLayout_.Apply(sheets_[tsReport].Handle(), dpi_);
  optionsLayout_.Apply(sheets_[tsOptions].Handle(), dpi_);
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  MakeFont();
  ApplyFont();
  SendMessageW(hints_.Handle(), TTM_SETMAXTIPWIDTH, 0, ui::Scale(300, dpi_));
  pageControl_.SetPadding(ui::Scale(4, dpi_), ui::Scale(3, dpi_));
  ImageListOwner pictures = CreateCheckImageList(StateImageSize(dpi_));
  treeView_->SetStateImages(pictures.Get());
  checkImages_ = std::move(pictures);
  if (suggested)
    SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

// ---- Messages ----

LRESULT CALLBACK MainWindow::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return self->OnMessage(msg, wp, lp);
}

LRESULT MainWindow::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wp));
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels and the read-only memo sit on the face colour of their sheet.
      HDC dc = reinterpret_cast<HDC>(wp);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_DPICHANGED:
      Guard([&] { OnDpiChanged(HIWORD(wp), reinterpret_cast<const RECT*>(lp)); });
      return 0;
    case WM_CLOSE:
      Guard([&] { FormClose(); });
      return 0;
    case WM_ENDSESSION:
      // Logging off or shutting down sends no WM_CLOSE and ends the process after this
      // message: the close sequence has to write the store now.
      if (wp) Guard([&] { FormClose(); });
      return 0;
    case WM_DESTROY:
      closed_ = true;
      if (quitOnClose_) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

void MainWindow::OnCommand(int id, int code, HWND control) {
  Guard([&] {
    switch (id) {
      case kSaveTree:
        SaveTreeClick();
        break;
      case kImportOpen:
        ImportOpenClick();
        break;
      case kExportOpen:
        ExportOpenClick();
        break;
      case kImportFromHopvane:
        ImportFromHopvaneClick();
        break;
      case kExit:
        nExitClick();
        break;
      case kAbout:
        N5Click();
        break;
      case kTreeAdd:
      case kTreeEdit:
      case kTreeDelete:
        TreeMenuClick(id);
        break;
      case kTreeRename:
        nRenameClick();
        break;
      case kCheckAll:
        N6Click();
        break;
      case kUncheckAll:
        N7Click();
        break;
      case kEnumButton:
        if (code == BN_CLICKED) btEnumTallixClick();
        break;
      case kAddEditOk:
        if (code == BN_CLICKED) btAddEditClick();
        break;
      case kAddEditCancel:
        if (code == BN_CLICKED) btCancelClick();
        break;
      case kLimit:
        if (code == EN_CHANGE && control == edLimit_.Handle()) edLimitChange();
        break;
    }
  });
}

LRESULT MainWindow::OnNotify(NMHDR* header) {
  if (treeView_ && header->hwndFrom == treeView_->Handle() && root_->Active()) {
    // A running survey reads the tree: no check changes and no renames meanwhile.
    bool refused = false;
    if (header->code == NM_CLICK) {
      TVHITTESTINFO hit{};
      const DWORD pos = GetMessagePos();
      hit.pt = {GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
      ScreenToClient(header->hwndFrom, &hit.pt);
      TreeView_HitTest(header->hwndFrom, &hit);
      refused = (hit.flags & TVHT_ONITEMSTATEICON) != 0;
    } else if (header->code == TVN_KEYDOWN) {
      refused = reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_SPACE;
    } else if (header->code == TVN_BEGINLABELEDITW) {
      refused = true;
    }
    if (refused) {
      RefusedWhileSurveying();
      return header->code == TVN_BEGINLABELEDITW ? TRUE : 0;
    }
  }
  if (treeView_) {
    LRESULT result = 0;
    if (treeView_->HandleNotify(header, result)) return result;
  }
  if (header->hwndFrom == pageControl_.Handle() && header->code == TCN_SELCHANGE) {
    pageControl_.ShowSelectedPage();
    return 0;
  }
  return 0;
}

void MainWindow::EnableTreeCommands(HMENU menu, bool enabled) {
  for (int id : {kTreeAdd, kTreeEdit, kTreeRename, kTreeDelete, kCheckAll, kUncheckAll})
    ui::EnableItem(menu, id, enabled);
}

void MainWindow::OnInitMenuPopup(HMENU menu) {
  const bool idle = !root_->Active();
  if (menu == treeMenu_.get()) {
    EnableTreeCommands(menu, idle);
    return;
  }
  for (int id : {kSaveTree, kImportOpen, kExportOpen, kImportFromHopvane})
    ui::EnableItem(menu, id, idle);
}

// ---- Start-up and close ----

void MainWindow::FormCreate() {
  // The report builder and the network walk come with their own tabs.
  root_->OnConnect = [this](THost& host) { Guard([&] { SurveyConnect(host); }); };
  root_->OnGetInfo = [this](THost& host, TItem& item, TValue& value, int32_t index, int32_t count) {
    Guard([&] { SurveyGetInfo(host, item, value, index, count); });
  };
  root_->OnDisconnect = [this](THost& host) { Guard([&] { SurveyDisconnect(host); }); };
  root_->OnGetInfoTerminate = [this] { Guard([&] { SurveyTerminate(); }); };
  pageControl_.Select(tsTree);
  Guard([&] { LoadStore(); });
  Guard([&] { ShowTree(*root_); });
  ui::SetItemData(treeMenu_.get(), kTreeAdd, 1);
  ui::SetItemData(treeMenu_.get(), kTreeEdit, 2);
  ui::SetItemData(treeMenu_.get(), kTreeDelete, 3);
}

void MainWindow::LoadStore() {
  const std::string path = StorePath();
  bool existed = true;
  try {
    existed = LoadFromFile(*root_, path, true);
  } catch (const std::exception& e) {
    // The close writes the tree over the file: keep the unreadable one first.
    const std::string copy = SetAsideDamagedFile(path);
    std::string text = e.what();
    text += copy.empty() ? "\n\rКопию файла " + path + " сохранить не удалось."
                         : "\n\rФайл сохранен как " + copy;
    ShowError(text);
    return;
  }
  if (existed) return;
  if (dialogs_.Message(hwnd_, kMissingStoreText, kQuestionCaption, MB_OKCANCEL) == IDOK) {
    pageControl_.Select(tsNet);
    // The network tab's refresh (btNetEnum) starts the walk of the neighbourhood; it comes
    // with that tab.
  }
}

void MainWindow::FormClose() {
  if (closing_) return;
  closing_ = true;
  // A survey still running would add values while the tree is written: stop it first,
  // without its own end handling, which the close runs below after the snapshot.
  if (root_->Active()) {
    root_->OnGetInfoTerminate = nullptr;
    Guard([&] { root_->StopSurvey(); });
  }
  SnapshotValues(*root_);
  Guard([&] { SurveyTerminate(); });
  DestroyWindow(hwnd_);
}

void MainWindow::nExitClick() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

HWND MainWindow::Control(int id) const {
  switch (id) {
    case kPageControl:
      return pageControl_.Handle();
    case kSheetTree:
      return sheets_[tsTree].Handle();
    case kSheetNet:
      return sheets_[tsNet].Handle();
    case kSheetReport:
      return sheets_[tsReport].Handle();
    case kSheetOptions:
      return sheets_[tsOptions].Handle();
    case kTreeView:
      return treeView_ ? treeView_->Handle() : nullptr;
    case kLabel1:
      return label1_.Handle();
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
    case kNetNote:
      return netNote_.Handle();
    case kReportNote:
      return reportNote_.Handle();
    case kUser:
      return leUser_.edit.Handle();
    case kPassword:
      return lePassword_.edit.Handle();
    case kInfo:
      return mInfo_.Handle();
    case kLabel3:
      return label3_.Handle();
    case kLimit:
      return edLimit_.Handle();
    case kLimitUpDown:
      return udLimit_.Handle();
  }
  return nullptr;
}

}  // namespace tallix::app
