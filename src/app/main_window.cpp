// The frame of the main window: creation, layout, menus, message dispatch to the sheets,
// start-up and close.
#include "app/main_window.h"

#include <commctrl.h>

#include <chrono>
#include <optional>

#include "app/command_ids.h"
#include "app/long_work.h"
#include "app/net_sheet.h"
#include "app/options_sheet.h"
#include "app/report_sheet.h"
#include "app/store_location.h"
#include "app/ui/menu.h"
#include "app/ui/win_text.h"
#include "base/error.h"
#include "files/program_folder.h"
#include "store/codec.h"
#include "store/store.h"
#include "survey/survey_engine.h"
#include "worker/error_box.h"

namespace tallix::app {

namespace {

// Outer size of the window and the design size of its tab sheets, at 96 DPI.
constexpr int kWindowWidth = 327;
constexpr int kWindowHeight = 349;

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
      dataFolder_(options.dataFolder.empty() ? ProgramFolder() : options.dataFolder),
      quitOnClose_(options.quitOnClose) {
  if (!dataFolder_.empty() && dataFolder_.back() != '\\' && dataFolder_.back() != '/')
    dataFolder_ += '\\';
  storeLock_ = LockStoreOrExplain(StorePath());
  settings_ = ReadSurveySettings(dataFolder_ + kSettingsFileName);
  SetApplicationTitle(kProgramTitle);
  RegisterWindowClass(&MainWindow::WndProc);

  const UINT systemDpi = GetDpiForSystem();
  const int width = ui::Scale(kWindowWidth, systemDpi);
  const int height = ui::Scale(kWindowHeight, systemDpi);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - width) / 2;
  const int y = work.top + (work.bottom - work.top - height) / 2;
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, platform::Wide(kProgramTitle).c_str(),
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
    UseStoreCodec(*root_);
    if (options.engine) root_->AttachEngine(std::move(options.engine));
    MakeSheets();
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
  // The sheets' controls go with the window; the sheets themselves after it.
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
  for (const auto& sheet : sheets_) {
    switch (sheet->PreTranslate(msg)) {
      case TabSheet::KeyRoute::Handled:
        return true;
      case TabSheet::KeyRoute::Dispatch:
        return false;
      case TabSheet::KeyRoute::Navigate:
        break;
    }
  }
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

std::string MainWindow::StorePath() const { return dataFolder_ + kStoreFileName; }

void MainWindow::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unknown error");
  }
}

void MainWindow::ShowError(const std::string& message) {
  // The box gives the activation back to the window, not to the control in use: the focus
  // goes back where it was, as after a dialog box.
  HWND focus = GetFocus();
  dialogs_.Message(hwnd_, message, kProgramTitle, MB_OK | MB_ICONERROR);
  if (focus && focus != hwnd_ && GetFocus() != focus && IsWindow(focus) && IsChild(hwnd_, focus) &&
      IsWindowVisible(focus) && IsWindowEnabled(focus))
    SetFocus(focus);
}

bool MainWindow::RefusedWhileSurveying() {
  if (!root_ || !root_->Active()) return false;
  dialogs_.Message(hwnd_, "Идет опрос оборудования.\n\rДождитесь его окончания или прервите его.",
                   kQuestionCaption, MB_OK | MB_ICONWARNING);
  return true;
}

void MainWindow::StartSurvey() {
  if (auto* engine = dynamic_cast<WmiSurveyEngine*>(root_->Engine()))
    engine->SetLimits(settings_.parallel, std::chrono::seconds(settings_.classTimeout),
                      std::chrono::seconds(settings_.hostTimeout));
  // From before the worker starts: it writes the values from then on.
  equipment_->SetSurveying(true);
  try {
    root_->StartSurvey();
  } catch (...) {
    equipment_->SetSurveying(root_->Active());
    throw;
  }
  // A survey over nothing may have ended inside StartSurvey already.
  if (root_->Active())
    NotifySurveyState(true);
  else
    equipment_->SetSurveying(false);
}

void MainWindow::SkipHost(const THost& host) {
  if (auto* engine = dynamic_cast<WmiSurveyEngine*>(root_->Engine()))
    engine->SkipOneHost(*root_, host);
  else
    root_->SkipHost();
}

void MainWindow::SaveSettings() { WriteSurveySettings(dataFolder_ + kSettingsFileName, settings_); }

void MainWindow::NotifySurveyState(bool running) {
  equipment_->SetSurveying(running);
  for (const auto& sheet : sheets_) sheet->OnSurveyStateChanged(running);
}

void MainWindow::ForgetContainers() {
  for (const auto& sheet : sheets_) sheet->ForgetContainers();
}

// ---- Frame ----

void MainWindow::MakeSheets() {
  // In tab order; the order is that of the Sheet enumeration.
  SheetHost& host = *this;
  auto tree = std::make_unique<TreeSheet>(host);
  treeSheet_ = tree.get();
  sheets_.push_back(std::move(tree));
  auto net = std::make_unique<NetSheet>(host);
  netSheet_ = net.get();
  sheets_.push_back(std::move(net));
  sheets_.push_back(std::make_unique<ReportSheet>(host));
  sheets_.push_back(std::make_unique<OptionsSheet>(host));
}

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
  for (size_t i = 0; i < sheets_.size(); ++i) {
    auto page = std::make_unique<ui::Panel>();
    page->Create({hwnd_, hwnd_, kSheetTree + static_cast<int>(i)});
    pages_.push_back(std::move(page));
  }
  equipment_ = std::make_unique<EquipmentView>(pages_[tsTree]->Handle(), kTreeView, font, dpi_);
  for (size_t i = 0; i < sheets_.size(); ++i) {
    sheets_[i]->Create(pages_[i]->Handle());
    pageControl_.AddPage(sheets_[i]->Caption(), pages_[i]->Handle());
  }
  pageControl_.Select(tsTree);
  CreateMenus();
}

void MainWindow::CreateMenus() {
  mainMenu_.reset(CreateMenu());
  HMENU file = CreatePopupMenu();
  ui::AppendItems(file, {{kSaveTree, "Сохранить дерево"},
                         {0, "-"},
                         {kImportOpen, "Импорт из открытого формата"},
                         {kExportOpen, "Экспорт в открытый формат"},
                         {0, "-"},
                         {kImportFromHopvane, "Импорт схемы из Hopvane"},
                         {0, "-"},
                         {kExit, "Выход"}});
  ui::AppendPopup(mainMenu_.get(), "Файл", file);
  ui::AppendCommand(mainMenu_.get(), kAbout, "О программе");
  SetMenu(hwnd_, mainMenu_.get());
}

void MainWindow::Layout() {
  if (!hwnd_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  pageControl_.Place(client);
  for (size_t i = 0; i < sheets_.size(); ++i) sheets_[i]->Layout(pages_[i]->Handle(), dpi_);
  // Controls that moved without changing size keep stale pixels in some systems until
  // something else repaints them: the whole client area is drawn afresh.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::OnDpiChanged(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  MakeFont();
  ApplyFont();
  SendMessageW(hints_.Handle(), TTM_SETMAXTIPWIDTH, 0, ui::Scale(300, dpi_));
  pageControl_.SetPadding(ui::Scale(4, dpi_), ui::Scale(3, dpi_));
  equipment_->SetDpi(dpi_);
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
    case WM_SETCURSOR:
      // Input is dropped while a file is worked on; the pointer says why.
      if (KeepingPaint()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_GETMINMAXINFO: {
      // Smaller than its design size the tabs would wrap and the labels be cut.
      auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
      limits->ptMinTrackSize.x = ui::Scale(kWindowWidth, dpi_);
      limits->ptMinTrackSize.y = ui::Scale(kWindowHeight, dpi_);
      return 0;
    }
    case WM_DPICHANGED:
      RunHandler([&] { OnDpiChanged(HIWORD(wp), reinterpret_cast<const RECT*>(lp)); });
      return 0;
    case WM_CLOSE:
      // Not while a file is being read or written on the window's behalf: the tree is the
      // work's until it ends (a close sent meanwhile is refused, as clicks are).
      if (!KeepingPaint()) RunHandler([&] { FormClose(); });
      return 0;
    case WM_ENDSESSION:
      // Logging off or shutting down sends no WM_CLOSE and ends the process after this
      // message: the close sequence has to write the store now.
      if (wp && !KeepingPaint()) RunHandler([&] { FormClose(); });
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
  RunHandler([&] {
    switch (id) {
      case kSaveTree:
        SaveTreeClick();
        return;
      case kImportOpen:
        ImportOpenClick();
        return;
      case kExportOpen:
        ExportOpenClick();
        return;
      case kImportFromHopvane:
        ImportFromHopvaneClick();
        return;
      case kExit:
        nExitClick();
        return;
      case kAbout:
        AboutClick();
        return;
    }
    for (const auto& sheet : sheets_)
      if (sheet->OnCommand(id, code, control)) return;
  });
}

LRESULT MainWindow::OnNotify(NMHDR* header) {
  if (header->hwndFrom == pageControl_.Handle() && header->code == TCN_SELCHANGE) {
    pageControl_.ShowSelectedPage();
    return 0;
  }
  LRESULT result = 0;
  for (const auto& sheet : sheets_)
    if (sheet->OnNotify(header, result)) return result;
  return 0;
}

void MainWindow::OnInitMenuPopup(HMENU menu) {
  const bool idle = !root_->Active();
  for (int id : {kSaveTree, kImportOpen, kExportOpen, kImportFromHopvane})
    ui::EnableItem(menu, id, idle);
}

// ---- Start-up and close ----

void MainWindow::FormCreate() {
  // The report builder and the network walk come with their own tabs. The survey's
  // progress is the survey tab's to show.
  TreeSheet& survey = *treeSheet_;
  root_->OnConnect = [this, &survey](THost& host) {
    RunHandler([&] { survey.SurveyConnect(host); });
  };
  root_->OnGetInfo = [this, &survey](THost& host, TItem& item, TValue& value, int32_t index,
                                     int32_t count) {
    RunHandler([&] { survey.SurveyGetInfo(host, item, value, index, count); });
  };
  root_->OnDisconnect = [this, &survey](THost& host) {
    RunHandler([&] { survey.SurveyDisconnect(host); });
  };
  root_->OnGetInfoTerminate = [this] { RunHandler([&] { SurveyTerminate(); }); };
  pageControl_.Select(tsTree);
  RunHandler([&] { LoadStore(); });
  RunHandler([&] { ShowTree(*root_); });
}

void MainWindow::ShowTree(TTallix& root) {
  LongWork work(hwnd_, "Построение дерева...", IsLargeTree(root));
  equipment_->ShowTree(root);
  for (const auto& sheet : sheets_) sheet->OnTreeShown();
}

void MainWindow::SurveyTerminate() {
  NotifySurveyState(false);
  treeSheet_->SurveyEnded();
  // The store is written even when the view could not be rebuilt. At the close nobody
  // would see the rebuilt view.
  std::exception_ptr failure;
  try {
    if (!closing_) ShowTree(*root_);
  } catch (...) {
    failure = std::current_exception();
  }
  RunKeepingPaint([&] { SaveToFile(*root_, StorePath(), true); });
  if (failure) std::rethrow_exception(failure);
}

void MainWindow::LoadStore() {
  const std::string path = StorePath();
  bool existed = true;
  // A large store takes seconds to read: the window shows first, says so and keeps painting.
  // (A store that is missing is asked about before the window shows: it is not large.)
  std::optional<LongWork> work;
  if (IsLargeFile(path)) {
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    work.emplace(hwnd_, "Загрузка базы...", true);
  }
  try {
    RunKeepingPaint([&] { existed = LoadFromFile(*root_, path, true); });
  } catch (const std::exception& e) {
    work.reset();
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
    netSheet_->PressRefresh();  // "Обновить": the walk of the neighbourhood starts
  }
}

void MainWindow::FormClose() {
  if (closing_) return;
  closing_ = true;
  // First the sheets end their own work (the network walk goes first of all).
  for (const auto& sheet : sheets_) RunHandler([&] { sheet->OnClosing(); });
  // A survey still running would add values while the tree is written: stop it first,
  // without its own end handling, which the close runs below after the snapshot.
  if (root_->Active()) {
    root_->OnGetInfoTerminate = nullptr;
    RunHandler([&] { root_->StopSurvey(); });
  }
  SnapshotValues(*root_);
  {
    LongWork work(hwnd_, "Сохранение базы...", IsLargeTree(*root_));
    RunHandler([&] { SurveyTerminate(); });
  }
  DestroyWindow(hwnd_);
}

void MainWindow::nExitClick() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

HWND MainWindow::Control(int id) const {
  if (id == kPageControl) return pageControl_.Handle();
  if (id >= kSheetTree && id < kSheetTree + static_cast<int>(pages_.size()))
    return pages_[static_cast<size_t>(id - kSheetTree)]->Handle();
  for (const auto& sheet : sheets_)
    if (HWND control = sheet->Control(id)) return control;
  return nullptr;
}

}  // namespace tallix::app
