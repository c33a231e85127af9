// The report tab in the running window: its controls, the template list, the button's state,
// and reports made through the Word double registered in this process.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/command_ids.h"
#include "app/report_sheet.h"
#include "dispatch_adapter.h"
#include "files/files.h"
#include "gui_harness.h"
#include "platform/com_apartment.h"
#include "platform/wide.h"
#include "png_writer.h"
#include "report_fixture.h"
#include "text/datetime.h"
#include "word_document.h"

namespace tallix::test {
namespace {

using Lines = std::vector<std::string>;

// Starts no work at all: Active() keeps the answer given at construction, so a test can put the
// window into the state of a running survey without one.
class StubEngine : public SurveyEngine {
 public:
  explicit StubEngine(bool active) : active_(active) {}
  void StartSurvey(TTallix&) override {}
  void StopSurvey(TTallix&) override {}
  void SkipHost(TTallix&) override {}
  bool Active() const override { return active_; }

 private:
  bool active_;
};

void Touch(const std::string& path, const std::string& data = "x") { WriteWholeFile(path, data); }

// The shipped template's source as templates\<name>: the double reads RTF.
void AddTemplate(TempFolder& f, const std::string& name = "Hosts.doc") {
  std::string source;
  // ASSERT_TRUE leaves only this function when it fails; the calling test goes on without the
  // template.
  ASSERT_TRUE(ReadWholeFile(TALLIX_SOURCE_DIR "/templates/source/Hosts.rtf", source));
  // The result is ignored because a second call for the same folder finds it already there.
  CreateDirectoryW(platform::Wide(f.File("templates")).c_str(), nullptr);
  WriteWholeFile(f.File("templates\\" + name), source);
}

// Each test calls Start itself, since the files in the folder and the state of the engine differ.
// Tests that need the Word double register it first and keep the registration in scope while they
// click.
class ReportTab : public ::testing::Test {
 protected:
  // Fixed formats make the report names and status times the same on every machine, for example
  // Report_21.12.2008.doc. The destructor puts the default formats back, so a test that sets
  // others does not affect the next.
  ReportTab() { SetUserLocale(LocaleFormats{",", "dd.MM.yyyy", "HH:mm:ss"}); }
  // COM first: the double's class is registered for this thread's apartment.
  platform::ComApartment com_;
  ~ReportTab() override { SetUserLocale(LocaleFormats{}); }

  // prepare runs while AppUnderTest is being built and fills its folder. The hosts go into the
  // window's tree afterwards: srv-01 has a property with two lines, ws-02 has no values at all.
  // ShowTab comes last, so the page is entered with everything in place.
  void Start(std::function<void(TempFolder&)> prepare = {}, bool surveying = false) {
    app_ = std::make_unique<AppUnderTest>(
        [&](TempFolder& f, ScriptedDialogs&) {
          if (prepare) prepare(f);
        },
        std::make_unique<StubEngine>(surveying));
    testing::AddHost(app_->Window().Root(), "srv-01", "Сервер",
                     {{"Win32_NetworkAdapterConfiguration", "IPAddress", {"10.0.0.1", "10.0.0.2"}},
                      {"Win32_BIOS", "SMBIOSBIOSVersion", {"A01"}}});
    testing::AddHost(app_->Window().Root(), "ws-02", "Касса");
    ShowTab();
  }
  void ShowTab() {
    // Leaving for another tab and coming back makes the report page be shown anew. The tests rely
    // on this to have the templates folder read again after they add or delete files.
    app_->Window().PageControl().Select(app::tsTree);
    app_->Window().PageControl().Select(app::tsReport);
    Pump();
  }
  app::ReportSheet& Sheet() {
    // A cast to a reference throws std::bad_cast if the sheet is of another type, so a wrong page
    // cannot go unnoticed as a null pointer would.
    return dynamic_cast<app::ReportSheet&>(app_->Window().SheetAt(app::tsReport));
  }
  HWND Ctl(int id) { return app_->Control(id); }
  Lines Templates() {
    Lines names;
    const int n = static_cast<int>(SendMessageW(Ctl(app::kTemplates), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // CB_GETLBTEXT takes no buffer size, so the buffer must hold the longest entry; the entries
      // are plain file names.
      wchar_t text[MAX_PATH] = {};
      SendMessageW(Ctl(app::kTemplates), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      names.push_back(platform::Narrow(text));
    }
    return names;
  }
  int Selected() {
    return static_cast<int>(SendMessageW(Ctl(app::kTemplates), CB_GETCURSEL, 0, 0));
  }
  // As the user picks an entry: the list sends CBN_SELCHANGE to its parent.
  void Choose(int index) {
    HWND list = Ctl(app::kTemplates);
    // CB_SETCURSEL changes the selection without notifying the parent. Without the WM_COMMAND sent
    // by hand the page would not learn of the choice.
    SendMessageW(list, CB_SETCURSEL, index, 0);
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(app::kTemplates, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  void Check(int id, bool on) {
    // A click toggles the box, so it is made only when the state differs. Going through a click
    // also lets the page react, which BM_SETCHECK alone would not do.
    if ((SendMessageW(Ctl(id), BM_GETCHECK, 0, 0) == BST_CHECKED) != on) Click(Ctl(id));
  }
  bool Enabled(int id) { return IsWindowEnabled(Ctl(id)) != FALSE; }
  // The pattern must equal the short date set in the constructor, as ReportFile builds the
  // expected names from it.
  std::string Today() { return FormatPattern(DecodeDateTime(NowDateTime()), "dd.MM.yyyy"); }
  std::string Now() { return FormatPattern(DecodeDateTime(NowDateTime()), UserLocale().longTime); }
  std::string ReportFile(const std::string& ext) {
    return app_->Folder().File("reports\\Report_" + Today() + ext);
  }

  // Declared after com_ and so destroyed before it: the window is gone by the time the COM
  // apartment is released.
  std::unique_ptr<AppUnderTest> app_;
};

TEST_F(ReportTab, ControlsInTheirPlaces) {
  Start();
  struct Place {
    int id;
    RECT design;  // left, top, right, bottom on the page at 96 DPI
    const char* caption;
  } places[] = {
      {app::kTemplatesLabel, {8, 8, 158, 21}, "Шаблон MS Office:"},
      {app::kReportType, {8, 48, 289, 153}, " Сохранять в виде: "},
      {app::kReportDoc, {16, 72, 129, 89}, "Word (*.doc)"},
      {app::kReportRTF, {16, 88, 129, 105}, "RTF"},
      {app::kReportHTML, {16, 104, 129, 121}, "HTML (*.htm)"},
      {app::kReportHTMLArch, {16, 120, 153, 137}, "HTML Архив (*.mht)"},
      {app::kShowProcess, {8, 155, 337, 172}, "Отображать процесс заполнения отчет(ов)а"},
      {app::kOpenReport, {8, 171, 337, 188}, "Открывать отчет(ы) после создания"},
  };
  for (const Place& p : places) {
    HWND c = Ctl(p.id);
    ASSERT_NE(c, nullptr) << p.caption;
    RECT r;
    GetWindowRect(c, &r);
    // Turns screen coordinates into those of the parent's client area; the RECT is passed as its
    // two corner points.
    MapWindowPoints(nullptr, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, p.design.left) << p.caption;
    EXPECT_EQ(r.top, p.design.top) << p.caption;
    EXPECT_EQ(r.right, p.design.right) << p.caption;
    EXPECT_EQ(r.bottom, p.design.bottom) << p.caption;
    EXPECT_EQ(WindowText(c), p.caption);
  }
  // The button keeps its place above the page's bottom edge, centred.
  RECT page, button;
  GetClientRect(GetParent(Ctl(app::kReportButton)), &page);
  GetWindowRect(Ctl(app::kReportButton), &button);
  MapWindowPoints(nullptr, GetParent(Ctl(app::kReportButton)), reinterpret_cast<POINT*>(&button),
                  2);
  EXPECT_EQ(button.right - button.left, 80);
  // The distance to the lower edge is compared, not the top of the button, so the check also holds
  // on a page of another height than kSheetDesignHeight.
  EXPECT_EQ(page.bottom - button.bottom, app::kSheetDesignHeight - 265);
  EXPECT_EQ(WindowText(Ctl(app::kReportButton)), "Создать отчет");
  EXPECT_TRUE(Enabled(app::kReportButton));
  EXPECT_EQ(SendMessageW(Ctl(app::kReportDoc), BM_GETCHECK, 0, 0), BST_CHECKED);
  for (int id : {app::kReportRTF, app::kReportHTML, app::kReportHTMLArch, app::kShowProcess,
                 app::kOpenReport, app::kReportPlainHTML, app::kReportCSV})
    EXPECT_EQ(SendMessageW(Ctl(id), BM_GETCHECK, 0, 0), BST_UNCHECKED) << id;
  // CB_GETCURSEL returns CB_ERR, which is -1, when nothing is selected. The button is on even so.
  EXPECT_EQ(Selected(), -1);
}

// The extension must be exactly .doc in any letter case. Notes.docx matters because a Windows
// search for *.doc can also match longer extensions through short file names, and Hosts.doc._ is
// the name of the working copy a report leaves.
TEST_F(ReportTab, TheListHoldsDocFilesOnlyAndKeepsTheSelectionByPosition) {
  Start([](TempFolder& f) {
    CreateDirectoryW(platform::Wide(f.File("templates")).c_str(), nullptr);
    for (const char* name :
         {"Hosts.doc", "List.DOC", "Notes.docx", "Old.dot", "Sheet.xls", "Hosts.doc._", "README"})
      Touch(f.File("templates\\") + name);
  });
  Lines names = Templates();
  // Sorted here so that the test does not depend on the order in which the folder is read.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Lines{"Hosts.doc", "List.DOC"}));

  Touch(app_->Folder().File("templates\\Third.doc"));
  ShowTab();
  ASSERT_EQ(Templates().size(), 3u);
  Choose(2);
  DeleteFileW(platform::Wide(app_->Folder().File("templates\\Notes.docx")).c_str());
  ShowTab();
  EXPECT_EQ(Selected(), 2);  // a file not listed changes nothing
  const std::string third = Templates()[2];
  // With the first of three files gone, positions 0 and 1 remain. The selection was 2, which no
  // longer exists, so it is dropped, although the file chosen may still be listed one place
  // higher.
  DeleteFileW(platform::Wide(app_->Folder().File("templates\\" + Templates()[0])).c_str());
  ShowTab();
  EXPECT_EQ(Templates().size(), 2u);
  EXPECT_EQ(Selected(), -1);
  (void)third;
}

TEST_F(ReportTab, WithoutWordTheButtonIsOffUnlessAFormatWithoutWordIsChosen) {
  Start([](TempFolder& f) { AddTemplate(f); });
  // A class name that is not registered gives the same result whether or not the machine has Word.
  Sheet().UseWordApplication("Tallix.NotRegistered");
  Choose(0);
  EXPECT_FALSE(Enabled(app::kReportButton));
  // The reason is given at once, not only after a report.
  EXPECT_EQ(Sheet().Status(), "MS Word не установлен");
  ShowTab();  // a refreshed list keeps the state
  EXPECT_FALSE(Enabled(app::kReportButton));
  Check(app::kReportCSV, true);
  EXPECT_TRUE(Enabled(app::kReportButton));
  EXPECT_EQ(Sheet().Status(), "");
  Check(app::kReportPlainHTML, true);
  // Word (*.doc) is still checked from the start, so this report has one format that needs Word
  // and two that do not: the two are written and the status also names the reason for the third.
  Click(Ctl(app::kReportButton));
  EXPECT_TRUE(FileExists(ReportFile(".csv")));
  EXPECT_TRUE(FileExists(ReportFile(".html")));
  EXPECT_FALSE(FileExists(ReportFile(".doc")));
  // The status lists .html before .csv although CSV was checked first, so the order is not that of
  // the clicks.
  EXPECT_NE(Sheet().Status().find("Report_" + Today() + ".html, Report_" + Today() + ".csv"),
            std::string::npos)
      << Sheet().Status();
  EXPECT_NE(Sheet().Status().find("MS Word не установлен"), std::string::npos);
  // A second report replaces the files of the first: its status tells it by its time.
  const std::string first = Sheet().Status();
  // The time in the status has whole seconds, so a wait of more than one second makes the two
  // texts differ.
  Sleep(1100);
  Click(Ctl(app::kReportButton));
  EXPECT_NE(Sheet().Status(), first);
  EXPECT_NE(Sheet().Status().find("Отчет сохранен в " + Now()), std::string::npos)
      << Sheet().Status();
  Check(app::kReportCSV, false);
  Check(app::kReportPlainHTML, false);
  EXPECT_FALSE(Enabled(app::kReportButton));
}

TEST_F(ReportTab, AReportThroughWord) {
  // Shared with the double, so the test can read the journal, the saved files and the settings
  // after the report is over.
  auto state = std::make_shared<word_double::WordState>();
  // The double gets the same function that the test uses for the user's text below, so a copy made
  // in Word would replace that text and be noticed at the end.
  state->clipboardSink = word_double::SetClipboardText;
  word_double::ScopedWordDouble registration(state);
  ASSERT_TRUE(registration.Registered());
  Start([](TempFolder& f) { AddTemplate(f); });
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(app_->Folder().File("reports"))));

  Click(Ctl(app::kReportButton));  // no template chosen: nothing happens
  EXPECT_TRUE(state->journal.empty());
  EXPECT_EQ(Sheet().Status(), "");

  Choose(0);
  EXPECT_TRUE(Enabled(app::kReportButton));
  Check(app::kReportRTF, true);
  word_double::SetClipboardText("the user's own copy");
  const std::string before = Now();
  Click(Ctl(app::kReportButton));
  const std::string after = Now();
  EXPECT_TRUE(app_->Dialogs().Errors().empty());
  // The folder is made; the files carry the date.
  EXPECT_TRUE(FileExists(ReportFile(".doc")));
  EXPECT_TRUE(FileExists(ReportFile(".rtf")));
  EXPECT_TRUE(FileExists(app_->Folder().File("templates\\Hosts.doc._")));
  // The status says when, since the next report of the day replaces these files.
  const std::string rest = " в папке " + app_->Folder().File("reports\\") + ": Report_" + Today() +
                           ".doc, Report_" + Today() + ".rtf";
  EXPECT_TRUE(Sheet().Status() == "Отчет сохранен в " + before + rest ||
              Sheet().Status() == "Отчет сохранен в " + after + rest)
      << Sheet().Status();
  std::string data;
  ASSERT_TRUE(ReadWholeFile(ReportFile(".rtf"), data));
  word_double::DocumentData doc;
  ASSERT_TRUE(word_double::ReadRtf(data, doc));
  const Lines filled = word_double::Dump(doc);
  // Guards the fixed indexes 4 to 6 below.
  ASSERT_GE(filled.size(), 7u);
  // Placeholders of values a host does not have stay as written.
  EXPECT_EQ(filled[4],
            "srv-01 | Сервер | [Win32_OperatingSystem.Caption] | [Win32_Processor.Name] | "
            "[Win32_ComputerSystem.TotalPhysicalMemory] | A01 | 10.0.0.1 | ");
  // The second address of srv-01 takes a row of its own, where the other cells show only the ^
  // mark.
  EXPECT_EQ(filled[5], "^ | ^ | ^ | ^ | ^ | ^ | 10.0.0.2 | ^");
  // rfind with position 0 can match only at the start, so this compares the beginning of the row.
  EXPECT_EQ(filled[6].rfind("ws-02 | Касса | [Win32_OperatingSystem.Caption]", 0), 0u);
  // Word's own settings stay as the report left them; the user's clipboard is not touched.
  EXPECT_FALSE(state->checkSpelling);
  EXPECT_EQ(word_double::ClipboardText(), "the user's own copy");

  // With every format cleared only the working copy is written.
  Check(app::kReportDoc, false);
  Check(app::kReportRTF, false);
  // Forgets the saves of the first report, so that the count below covers the second alone.
  state->saved.clear();
  Click(Ctl(app::kReportButton));
  ASSERT_EQ(state->saved.size(), 1u);
  EXPECT_EQ(Sheet().Status(), "Формат не выбран: отчет заполнен, но не сохранен.");
}

TEST_F(ReportTab, AShortDateWithSlashesStillNamesAFile) {
  auto state = std::make_shared<word_double::WordState>();
  word_double::ScopedWordDouble registration(state);
  ASSERT_TRUE(registration.Registered());
  Start([](TempFolder& f) { AddTemplate(f); });
  // A slash would split the file name into folders, so each becomes a hyphen: 12/21/2008 gives
  // Report_12-21-2008.doc.
  SetUserLocale(LocaleFormats{".", "M/d/yyyy", "h:mm:ss"});
  Choose(0);
  Click(Ctl(app::kReportButton));
  const std::string date = FormatPattern(DecodeDateTime(NowDateTime()), "M-d-yyyy");
  EXPECT_TRUE(FileExists(app_->Folder().File("reports\\Report_" + date + ".doc")))
      << Sheet().Status();
}

TEST_F(ReportTab, AFailingReportShowsWordsMessage) {
  auto state = std::make_shared<word_double::WordState>();
  // Set before the report starts; the same text must then reach the error dialog unchanged and
  // follow the prefix in the status.
  state->failures.push_back({"Cell.Split", 1, "Ошибка Word при разбиении ячейки"});
  word_double::ScopedWordDouble registration(state);
  ASSERT_TRUE(registration.Registered());
  Start([](TempFolder& f) { AddTemplate(f); });
  Choose(0);
  Click(Ctl(app::kReportButton));
  EXPECT_EQ(app_->Dialogs().Errors(), Lines{"Ошибка Word при разбиении ячейки"});
  EXPECT_EQ(Sheet().Status().rfind("Отчет не создан: Ошибка Word", 0), 0u) << Sheet().Status();
  EXPECT_TRUE(FileExists(ReportFile(".doc")));  // saved as far as it got
  // Word is closed exactly once, also after a failure, so no instance stays behind.
  EXPECT_EQ(state->calls["Application.Quit"], 1);
}

TEST_F(ReportTab, NoReportWhileASurveyRuns) {
  auto state = std::make_shared<word_double::WordState>();
  word_double::ScopedWordDouble registration(state);
  ASSERT_TRUE(registration.Registered());
  Start([](TempFolder& f) { AddTemplate(f); }, true);
  Choose(0);
  Click(Ctl(app::kReportButton));
  ASSERT_FALSE(app_->Dialogs().shown.empty());
  EXPECT_EQ(app_->Dialogs().shown.back().text.rfind("Идет опрос оборудования.", 0), 0u);
  // An empty journal shows that the report was refused before Word was used.
  EXPECT_TRUE(state->journal.empty());
}

TEST_F(ReportTab, Screenshot) {
  Start([](TempFolder& f) {
    AddTemplate(f);
    AddTemplate(f, "Inventory.doc");
  });
  Sheet().UseWordApplication("Tallix.NotRegistered");
  Choose(0);
  Check(app::kReportCSV, true);
  Click(Ctl(app::kReportButton));
  HWND hwnd = app_->Window().Handle();
  // The picture is copied from the screen, so a window lying in front would be captured too.
  SetForegroundWindow(hwnd);
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  Pump(200);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
  BITMAPINFO info{};
  // The negative height asks for rows from top to bottom, the order in which the loop below writes
  // them.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Rows of a 24-bit DIB are padded to a multiple of 4 bytes: a width of 337 needs 1011 bytes and
  // takes 1012. The rgb buffer has no such padding.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> bgr(static_cast<size_t>(stride) * h), rgb(static_cast<size_t>(w) * h * 3);
  GetDIBits(dc, bitmap, 0, h, bgr.data(), &info, DIB_RGB_COLORS);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) rgb[(y * w + x) * 3 + c] = bgr[y * stride + x * 3 + 2 - c];
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  CreateDirectoryW(L"..\\artifacts", nullptr);
  EXPECT_TRUE(WritePng("..\\artifacts\\report_tab.png", w, h, rgb));
}

}  // namespace
}  // namespace tallix::test
