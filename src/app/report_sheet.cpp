#include "app/report_sheet.h"

#include <commctrl.h>

#include "app/command_ids.h"
#include "files/files.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"
#include "report/own_reports.h"
#include "report/report_text.h"
#include "text/datetime.h"

namespace tallix::app {

namespace {

using report::TTemplateKind;

constexpr UINT_PTR kPageSubclass = 0x7250;  // "rP"

struct FindTraits {
  static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) { FindClose(h); }
};
using FindHandle = platform::UniqueHandle<HANDLE, FindTraits>;

}  // namespace

ReportSheet::ReportSheet(SheetHost& host)
    : TabSheet(host), layout_(kSheetDesignWidth, kSheetDesignHeight) {
  UseWordApplication(report::kWordApplication);
}

ReportSheet::~ReportSheet() {
  if (page_) RemoveWindowSubclass(page_, &ReportSheet::PageProc, kPageSubclass);
}

void ReportSheet::UseWordApplication(const std::string& progId) {
  report::ReportServices services;
  services.launcher = &launcher_;
  services.openFile = platform::ShellOpen;
  services.wordProgId = progId;
  report_ = std::make_unique<report::TReport>(std::move(services));
}

void ReportSheet::Create(HWND page) {
  page_ = page;
  const HFONT font = host_.Font();
  // Created in the tab order: the list, the two options, the button, then the formats.
  label2_.Create({page, kTemplatesLabel, "Шаблон MS Office:", font});
  cbTemplates_.Create(page, kTemplates, font);
  cbShowProcess_.Create(page, kShowProcess, "Отображать процесс заполнения отчет(ов)а", font);
  cbOpenReport_.Create(page, kOpenReport, "Открывать отчет(ы) после создания", font);
  btReport_.Create(page, kReportButton, "Создать отчет", font);
  gbReportType_ = ui::CreateGroupBox(page, kReportType, " Сохранять в виде: ", font);
  cbDoc_.Create(page, kReportDoc, "Word (*.doc)", font, true);
  cbRTF_.Create(page, kReportRTF, "RTF", font);
  cbHTML_.Create(page, kReportHTML, "HTML (*.htm)", font);
  cbHTMLArch_.Create(page, kReportHTMLArch, "HTML Архив (*.mht)", font);
  ownFormats_.Create({page, kOwnFormatsLabel, "Без MS Office:", font});
  cbPlainHTML_.Create(page, kReportPlainHTML, "Страница (*.html)", font);
  cbCSV_.Create(page, kReportCSV, "CSV для Excel (*.csv)", font);
  status_.Create({page, kReportStatus, std::string(), font});

  using namespace ui;
  // The designer sized the label to its text in its own font: room for the text in ours.
  layout_.Add(label2_.Handle(), {8, 8, 150, 13}, kTopLeft);
  // A drop-down list's height is that of its open list; the closed box takes the font's.
  layout_.Add(cbTemplates_.Handle(), {8, 24, 281, 160}, kTopLeft);
  layout_.Add(gbReportType_, {8, 48, 281, 105}, kTopLeft);
  // The boxes of the frame, at their places within it (8, 24 ...) moved by its origin.
  layout_.Add(cbDoc_.Handle(), {16, 72, 113, 17}, kTopLeft);
  layout_.Add(cbRTF_.Handle(), {16, 88, 113, 17}, kTopLeft);
  layout_.Add(cbHTML_.Handle(), {16, 104, 113, 17}, kTopLeft);
  layout_.Add(cbHTMLArch_.Handle(), {16, 120, 137, 17}, kTopLeft);
  layout_.Add(ownFormats_.Handle(), {160, 72, 125, 13}, kTopLeft);
  layout_.Add(cbPlainHTML_.Handle(), {160, 88, 125, 17}, kTopLeft);
  layout_.Add(cbCSV_.Handle(), {160, 104, 125, 17}, kTopLeft);
  layout_.Add(cbShowProcess_.Handle(), {8, 155, 329, 17}, kTopLeft);
  layout_.Add(cbOpenReport_.Handle(), {8, 171, 329, 17}, kTopLeft);
  layout_.Add(status_.Handle(), {8, 192, 295, 44}, kTopLeft);
  layout_.Add(btReport_.Handle(), {112, 240, 80, 25}, kBottom);

  // The page's show is the tab's show event.
  SetWindowSubclass(page, &ReportSheet::PageProc, kPageSubclass, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK ReportSheet::PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                       DWORD_PTR self) {
  if (msg == WM_SHOWWINDOW && wp) {
    auto* sheet = reinterpret_cast<ReportSheet*>(self);
    sheet->host_.RunHandler([sheet] { sheet->tsReportShow(); });
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

bool ReportSheet::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kTemplates:
      if (code == CBN_SELCHANGE) cbTemplatesSelect();
      return true;
    case kReportButton:
      if (code == BN_CLICKED) btReportClick();
      return true;
    case kReportPlainHTML:
    case kReportCSV:
      if (code == BN_CLICKED) UpdateReportButton();
      return true;
    default:
      return false;
  }
}

HWND ReportSheet::Control(int id) const {
  switch (id) {
    case kTemplatesLabel:
      return label2_.Handle();
    case kTemplates:
      return cbTemplates_.Handle();
    case kReportType:
      return gbReportType_;
    case kReportDoc:
      return cbDoc_.Handle();
    case kReportRTF:
      return cbRTF_.Handle();
    case kReportHTML:
      return cbHTML_.Handle();
    case kReportHTMLArch:
      return cbHTMLArch_.Handle();
    case kShowProcess:
      return cbShowProcess_.Handle();
    case kOpenReport:
      return cbOpenReport_.Handle();
    case kReportButton:
      return btReport_.Handle();
    case kOwnFormatsLabel:
      return ownFormats_.Handle();
    case kReportPlainHTML:
      return cbPlainHTML_.Handle();
    case kReportCSV:
      return cbCSV_.Handle();
    case kReportStatus:
      return status_.Handle();
    default:
      return nullptr;
  }
}

void ReportSheet::FillTemplateList() {
  const int selected = cbTemplates_.Selected();
  cbTemplates_.Clear();
  WIN32_FIND_DATAW found;
  // A missing folder gives an empty list; the first entry that cannot be read ends it.
  const FindHandle search(
      FindFirstFileW(platform::Wide(host_.DataFolder() + "Templates\\*").c_str(), &found));
  if (search) {
    do {
      const std::string name = platform::Narrow(found.cFileName);
      const size_t dot = name.rfind('.');
      // Folders count as files here; the working copies ("._") and .docx, .dot do not.
      if (dot != std::string::npos && report::UpperLatin(name.substr(dot)) == ".DOC")
        cbTemplates_.Add(name, static_cast<intptr_t>(TTemplateKind::tkWord));
    } while (FindNextFileW(search.get(), &found));
  }
  // The selection is kept by position, not by name.
  cbTemplates_.Select(selected);
}

void ReportSheet::cbTemplatesSelect() {
  const int selected = cbTemplates_.Selected();
  if (selected < 0) return;
  wordAvailable_ =
      report_->CheckApplication(static_cast<TTemplateKind>(cbTemplates_.Data(selected)));
  UpdateReportButton();
}

namespace {
constexpr char kNoWord[] = "MS Word не установлен";
}  // namespace

bool ReportSheet::OwnFormatChosen() const { return cbPlainHTML_.Checked() || cbCSV_.Checked(); }

// Without Word the button still makes the formats that need no office program.
void ReportSheet::UpdateReportButton() {
  const bool enabled = wordAvailable_ || OwnFormatChosen();
  btReport_.SetEnabled(enabled);
  // A button disabled without a word looks like a fault of the program.
  if (!enabled)
    SetStatus(kNoWord);
  else if (Status() == kNoWord)
    SetStatus(std::string());
}

void ReportSheet::SetStatus(const std::string& text) { status_.SetCaption(text); }
std::string ReportSheet::Status() const { return status_.Caption(); }

void ReportSheet::btReportClick() {
  // The report reads the values without a lock: not while a survey writes them.
  if (host_.RefusedWhileSurveying()) return;
  const int selected = cbTemplates_.Selected();
  if (selected < 0 && !OwnFormatChosen()) return;
  SetStatus(std::string());
  std::vector<std::string> saved;
  try {
    MakeReport(saved);
  } catch (const std::exception& e) {
    std::string status = std::string("Отчет не создан: ") + e.what();
    if (!saved.empty()) status += "\r\nСохранено: " + std::to_string(saved.size()) + " файл(а).";
    SetStatus(status);
    throw;
  }
}

void ReportSheet::MakeReport(std::vector<std::string>& saved) {
  report::TReportFormats formats = 0;
  if (cbDoc_.Checked()) formats |= report::rfDoc;
  if (cbRTF_.Checked()) formats |= report::rfRTF;
  if (cbHTML_.Checked()) formats |= report::rfHTML;
  if (cbHTMLArch_.Checked()) formats |= report::rfHTMLArch;
  const int selected = cbTemplates_.Selected();

  TTallix& root = host_.Root();
  report_->Tree = &root;
  report_->ShowProcess = cbShowProcess_.Checked();
  report_->OpenReport = cbOpenReport_.Checked();

  // Word does not create the folder, and a report saved nowhere would look like success.
  const std::string folder = host_.DataFolder() + "reports\\";
  if (!CreateDirectoryW(platform::Wide(folder).c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS)
    throw Exception("Не удалось создать папку отчетов " + folder);
  // A short date with slashes would name folders that do not exist.
  const CivilTime now = DecodeDateTime(NowDateTime());
  const std::string date = FormatPattern(now, UserLocale().shortDate);
  const std::string base = folder + "Report_" + report::FileNameSafe(date);

  std::vector<std::string> own;
  for (const report::OwnReportInfo& info : report::kOwnReports) {
    const ui::CheckBox& chosen = info.format == report::OwnFormat::Html ? cbPlainHTML_ : cbCSV_;
    if (!chosen.Checked()) continue;
    report::SaveOwnReport(info.format, root, date, base + info.extension);
    own.push_back(base + info.extension);
  }
  saved = own;

  bool wordFilled = false;
  std::string wordNote;
  if (selected >= 0 &&
      static_cast<TTemplateKind>(cbTemplates_.Data(selected)) == TTemplateKind::tkWord) {
    if (wordAvailable_) {
      const std::string templatePath =
          host_.DataFolder() + "templates\\" + cbTemplates_.Text(selected);
      wordFilled = report_->CreateWordReport(templatePath, base, formats);
      const auto& files = report_->SavedFiles();
      saved.insert(saved.begin(), files.begin(), files.end());
      if (!report_->SaveError().empty()) wordNote = "Сохранение прервано: " + report_->SaveError();
    } else {
      wordNote = "MS Word не установлен: отчет по шаблону не создан.";
    }
  }
  if (report_->OpenReport) {
    for (const std::string& file : own) platform::ShellOpen(file);
  }

  std::string status;
  if (!saved.empty()) {
    // The files of a day share their names: the time tells this report from the one before.
    status = "Отчет сохранен в " + FormatPattern(now, UserLocale().longTime) + " в папке " +
             folder + ":";
    for (size_t i = 0; i < saved.size(); ++i)
      status += (i ? ", " : " ") + saved[i].substr(folder.size());
  } else if (wordFilled && formats == 0) {
    status = "Формат не выбран: отчет заполнен, но не сохранен.";
  }
  if (!wordNote.empty()) status += (status.empty() ? "" : "\r\n") + wordNote;
  SetStatus(status);
}

}  // namespace tallix::app
