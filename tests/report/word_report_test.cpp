// The report builder against the Word double, in process.
#include "report/word_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "report_fixture.h"
#include "small_report.h"
#include "text/datetime.h"
#include "word_double.h"

namespace tallix::report {
namespace {

using testing::AddHost;
using testing::AddSmallReportHost;
using testing::SmallReportJournal;
using testing::SmallReportRows;
using testing::WriteTemplate;
using Lines = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

namespace fs = std::filesystem;

// An engine that does nothing but claim that a survey is running, which is the state in which a
// report must be refused.
class ActiveEngine : public SurveyEngine {
 public:
  void StartSurvey(TTallix&) override {}
  void StopSurvey(TTallix&) override {}
  void SkipHost(TTallix&) override {}
  bool Active() const override { return true; }
};

// Runs the builder with everything outside it replaced: Word by the double, the opening of files
// by a list, the clock by now_ and the clipboard by a string. Tests look at the double's state for
// what Word was asked to do and at the report for what it tells its caller.
class WordReportTest : public ::testing::Test {
 protected:
  WordReportTest()
      : state_(std::make_shared<word_double::WordState>()),
        launcher_(state_),
        report_(ReportServices{&launcher_, [this](const std::string& p) { opened_.push_back(p); },
                               [this] { return now_; }}) {
    SetUserLocale(LocaleFormats{",", "dd.MM.yyyy", "HH:mm:ss"});
    report_.Tree = &root_;
    state_->clipboardSink = [this](const std::string& text) { clipboard_ = text; };
  }
  ~WordReportTest() override { SetUserLocale(LocaleFormats{}); }

  // Adds n hosts to those already in the tree: number 2 is h2 with the caption c2 and the value v2
  // for [C.V]. A test that wants a fresh set clears the tree first.
  void Hosts(int n) {
    for (int i = 1; i <= n; ++i) {
      const std::string k = std::to_string(i);
      AddHost(root_, "h" + k, "c" + k, {{"C", "V", {"v" + k}}});
    }
  }
  // The file name is always the same, so a second template in a test replaces the first.
  std::string Template(const Rows& rows, const Lines& before = {}, const Lines& header = {}) {
    return WriteTemplate(dir_, "Hosts.doc", before, rows, {}, header);
  }
  // The filled document's main text.
  Lines Make(const std::string& tpl, TReportFormats formats = rfDoc) {
    // For reports that are expected to succeed; tests of errors call CreateWordReport themselves.
    EXPECT_TRUE(report_.CreateWordReport(tpl, Base(), formats));
    return Filled();
  }
  // The document opened last, so after several reports it is the latest one. Empty when none was
  // opened.
  Lines Filled() const {
    return state_->documents.empty() ? Lines{} : word_double::Dump(*state_->documents.back());
  }
  // The name has dots of its own: an extension must be appended to it, as replacing one would lose
  // ".2008".
  std::string Base() const { return dir_.File("Report_21.12.2008"); }
  // Counts by member name over the life of the double, so several reports in one test add up.
  int Calls(const std::string& call) const {
    auto it = state_->calls.find(call);
    return it == state_->calls.end() ? 0 : it->second;
  }

  testing::ScratchDir dir_;
  std::shared_ptr<word_double::WordState> state_;
  word_double::DoubleLauncher launcher_;
  TTallix root_;
  TReport report_;
  double now_ = EncodeDateTime({2008, 12, 21, 14, 5, 9, 0});
  Lines opened_;
  std::string clipboard_;
};

// The last row of a table is the template row and the rows above it are left as they are, even
// with a placeholder in them. A value placeholder counts only when it is the whole cell, so
// "[Host]: [C.V]" gives "h1: [C.V]". Filled cells are trimmed, " x " to "x", but with no host the
// template row keeps its spaces.
TEST_F(WordReportTest, TablesGetOneDataRowPerHost) {
  struct Case {
    const char* name;
    int hosts;
    Rows rows;
    Lines expected;
  } cases[] = {
      {"three hosts",
       3,
       {{"Host", "Name"}, {"[Host]", "[Caption]"}},
       {"Host | Name", "h1 | c1", "h2 | c2", "h3 | c3", ""}},
      {"one host", 1, {{"Host", "Name"}, {"[Host]", "[Caption]"}}, {"Host | Name", "h1 | c1", ""}},
      {"no host",
       0,
       {{"Host", "Name"}, {" [Host] ", "[Caption]"}},
       {"Host | Name", " [Host]  | [Caption]", ""}},
      {"one-row table", 3, {{"[Host]: [C.V]"}}, {"h1: [C.V]", "h2: [C.V]", "h3: [C.V]", ""}},
      {"two header rows", 2, {{"[Host]"}, {"B "}, {"[C.V]"}}, {"[Host]", "B ", "v1", "v2", ""}},
      {"no placeholder", 2, {{"H"}, {" x "}}, {"H", "x", "x", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Hosts adds to the tree, so those of the case before must go first.
    root_.Clear();
    Hosts(c.hosts);
    EXPECT_EQ(Make(Template(c.rows)), c.expected);
  }
}

// The first table has one row, which is therefore its template row; the second has a header above
// it. Text between the tables stays.
TEST_F(WordReportTest, EveryTableOfTheMainTextIsAHostTable) {
  Hosts(2);
  word_double::DocumentData doc;
  doc.body.push_back({"", word_double::DocumentData::MakeTable({{"[Host]"}})});
  doc.body.push_back({"between", nullptr});
  doc.body.push_back({"", word_double::DocumentData::MakeTable({{"T"}, {"[Caption]"}})});
  WriteWholeFile(dir_.File("Two.doc"), word_double::WriteRtf(doc));
  EXPECT_EQ(Make(dir_.File("Two.doc")), (Lines{"h1", "h2", "between", "T", "c1", "c2", ""}));
}

// Three values make three rows for h1, and its other cells span them; h2 has one value and keeps
// one row. The column after the versions keeps h2's version from being the table's last cell.
TEST_F(WordReportTest, CellsOfSeveralValuesAreSplitIntoRows) {
  AddHost(root_, "h1", "", {{"Win32_BIOS", "Version", {"a", "b", "c"}}});
  AddHost(root_, "h2", "", {{"Win32_BIOS", "Version", {"d"}}});
  const auto filled =
      Make(Template({{"Name", "Version", "X"}, {"[Host]", "[Win32_BIOS.Version]", "end"}}));
  EXPECT_EQ(filled, (Lines{"Name | Version | X", "h1 | a | end", "^ | b | ^", "^ | c | ^",
                           "h2 | d | end", ""}));
}

// Here the value column is the last one. The first host's cell is still split, since another row
// follows it, but "c/d" is the table's last cell and keeps both values as paragraphs.
TEST_F(WordReportTest, TheBottomRightCellIsNeverSplit) {
  AddHost(root_, "h1", "", {{"C", "V", {"a", "b"}}});
  AddHost(root_, "h2", "", {{"C", "V", {"c", "d"}}});
  EXPECT_EQ(Make(Template({{"H", "V"}, {"[Host]", "[C.V]"}})),
            (Lines{"H | V", "h1 | a", "^ | b", "h2 | c/d", ""}));
}

// The split pass looks at paragraphs, not at whether a row belongs to a host. Only row 1 is passed
// over, so "H/I" stays whole while "x/y" becomes two rows.
TEST_F(WordReportTest, ASecondHeaderRowOfTwoParagraphsIsSplit) {
  Hosts(1);
  EXPECT_EQ(Make(Template({{"H\rI"}, {"x\ry"}, {"[Host]"}})), (Lines{"H/I", "x", "y", "h1", ""}));
}

TEST_F(WordReportTest, DatesFollowTheUserFormatsAndAreReplacedOnce) {
  Hosts(2);
  const auto filled =
      Make(Template({{"[Host] [date]"}}, {"[Date] and [Date]", "At [DateTime]"}, {"[Date]"}));
  // Of the three date placeholders in the main text just the last one, in the table row, is
  // replaced, whatever its case. This happens before the table is filled, so both hosts get the
  // date from the template row.
  EXPECT_EQ(filled, (Lines{"[Date] and [Date]", "At 21.12.2008 14:05:09", "h1 21.12.2008",
                           "h2 21.12.2008", ""}));
  // The page header is not main text.
  EXPECT_EQ(state_->documents.back()->header, Lines{"[Date]"});

  // At midnight [DateTime] has no time part and reads the same as [Date]. Without a table the dump
  // has no empty last line.
  now_ = EncodeDateTime({2008, 12, 21, 0, 0, 0, 0});
  SetUserLocale(LocaleFormats{".", "M/d/yyyy", "h:mm:ss"});
  EXPECT_EQ(Make(Template({}, {"[DateTime]|[Date]"})), Lines{"12/21/2008|12/21/2008"});
}

TEST_F(WordReportTest, SavesTheChosenFormatsInTheFixedOrderAndOpensThem) {
  Hosts(1);
  const std::string tpl = Template({{"[Host]"}});
  report_.OpenReport = true;
  EXPECT_TRUE(report_.CreateWordReport(tpl, Base(), rfDoc | rfRTF | rfHTML | rfHTMLArch));
  // Word saves each format under its final name in a folder of its own beside it; the file
  // is then moved into place and the folder removed.
  ASSERT_EQ(state_->saved.size(), 5u);
  // The working copy is saved first, beside the template and without a format argument, which the
  // double records as -1.
  EXPECT_EQ(state_->saved[0], std::make_pair(tpl + "._", -1));
  const std::vector<std::pair<std::string, int>> formats{
      {".doc", 0}, {".rtf", 6}, {".mht", 9}, {".htm", 10}};
  for (size_t i = 0; i < formats.size(); ++i) {
    const std::string& path = state_->saved[i + 1].first;
    EXPECT_EQ(state_->saved[i + 1].second, formats[i].second);
    // Two levels up from the saved path is the report's own folder, so the folder used for saving
    // lies directly in it and the move stays within one place.
    EXPECT_EQ(fs::path(path).parent_path().parent_path(), fs::path(Base()).parent_path()) << path;
    EXPECT_EQ(fs::path(path).filename(), "Report_21.12.2008" + formats[i].first) << path;
    EXPECT_TRUE(FileExists(Base() + formats[i].first));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 6)
      << "the template, its working copy and the four reports, no folder left";
  // Files are opened in the order in which they were saved.
  EXPECT_EQ(opened_, (Lines{Base() + ".doc", Base() + ".rtf", Base() + ".mht", Base() + ".htm"}));
  EXPECT_EQ(report_.SavedFiles(), opened_);
  EXPECT_TRUE(report_.SaveError().empty());

  // What was saved reads back as the filled document; the template itself is never written.
  std::string data;
  ASSERT_TRUE(ReadWholeFile(Base() + ".rtf", data));
  word_double::DocumentData doc;
  ASSERT_TRUE(word_double::ReadRtf(data, doc));
  EXPECT_EQ(word_double::Dump(doc), (Lines{"h1", ""}));
  // Still the placeholder: the fill went to the working copy.
  ASSERT_TRUE(ReadWholeFile(tpl, data));
  doc = {};
  ASSERT_TRUE(word_double::ReadRtf(data, doc));
  EXPECT_EQ(word_double::Dump(doc), (Lines{"[Host]", ""}));
  ASSERT_TRUE(ReadWholeFile(Base() + ".htm", data));
  EXPECT_NE(data.find("<td><p>h1</p></td>"), std::string::npos);
}

// With no format chosen the report still counts as made, although nothing is left to open, and
// Word must be closed as usual.
TEST_F(WordReportTest, NoFormatWritesOnlyTheWorkingCopy) {
  Hosts(1);
  const std::string tpl = Template({{"[Host]"}});
  report_.OpenReport = true;
  EXPECT_TRUE(report_.CreateWordReport(tpl, Base(), 0));
  EXPECT_EQ(state_->saved.size(), 1u);
  EXPECT_EQ(state_->saved[0].first, tpl + "._");
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(Calls("Document.Close"), 1);
  EXPECT_EQ(Calls("Application.Quit"), 1);
}

TEST_F(WordReportTest, AFailingSaveStopsTheLaterFormats) {
  Hosts(1);
  report_.OpenReport = true;
  // The first save is the working copy, the second the .doc, the third the .rtf.
  state_->failures.push_back({"Document.SaveAs2", 3, "Файл заблокирован."});
  // Still true: the fill worked, and a failed save is told through SaveError and the shorter list
  // of saved files, not by the result or an exception.
  EXPECT_TRUE(report_.CreateWordReport(Template({{"[Host]"}}), Base(), rfDoc | rfRTF | rfHTML));
  EXPECT_EQ(Calls("Document.SaveAs2"), 3);  // no .htm attempted
  EXPECT_FALSE(FileExists(Base() + ".rtf"));
  EXPECT_EQ(report_.SavedFiles(), Lines{Base() + ".doc"});
  EXPECT_EQ(report_.SaveError(), "Файл заблокирован.");
  // The .doc saved before the failure is opened all the same.
  EXPECT_EQ(opened_, Lines{Base() + ".doc"});
  EXPECT_EQ(Calls("Application.Quit"), 1);
}

TEST_F(WordReportTest, AnErrorMidFillStillSavesClosesQuitsAndIsPassedOn) {
  Hosts(3);
  report_.OpenReport = true;
  // The template row's cell is read first (call 1), then each host's row is filled.
  state_->failures.push_back({"Cells.Item", 4, "Ошибка посреди заполнения"});
  // Caught by hand rather than with EXPECT_THROW, to check that the first error's text gets
  // through the saving and closing that follow it.
  try {
    report_.CreateWordReport(Template({{"H"}, {"[Host]"}}), Base(), rfDoc | rfHTML);
    FAIL() << "no error";
  } catch (const automation::EAutomationError& e) {
    EXPECT_STREQ(e.what(), "Ошибка посреди заполнения");
  }
  // Saved as far as it got: two rows filled, the third not.
  EXPECT_EQ(Filled(), (Lines{"H", "h1", "h2", "", ""}));
  EXPECT_EQ(report_.SavedFiles(), (Lines{Base() + ".doc", Base() + ".htm"}));
  EXPECT_EQ(Calls("Document.Close"), 1);
  EXPECT_EQ(Calls("Application.Quit"), 1);
  // The partial reports are opened too, even though the caller gets an exception.
  EXPECT_EQ(opened_, report_.SavedFiles());
}

TEST_F(WordReportTest, ATemplateThatCannotBeOpenedQuitsWordAndSavesNothing) {
  Hosts(1);
  report_.OpenReport = true;
  try {
    report_.CreateWordReport(dir_.File("Missing.doc"), Base(), rfDoc);
    FAIL() << "no error";
  } catch (const automation::EAutomationError& e) {
    EXPECT_NE(std::string(e.what()).find("Missing.doc"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(state_->saved.empty());
  // No document was opened, so there is none to close, but the Word that was started still has to
  // quit.
  EXPECT_EQ(Calls("Document.Close"), 0);
  EXPECT_EQ(Calls("Application.Quit"), 1);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(WordReportTest, WordNotRegistered) {
  Hosts(1);
  // This launcher knows the double under another name, so a search for Word's name finds nothing.
  word_double::DoubleLauncher other(state_, "Other.Application");
  TReport report(ReportServices{&other, nullptr, nullptr});
  report.Tree = &root_;
  EXPECT_FALSE(report.CheckApplication(TTemplateKind::tkWord));
  EXPECT_TRUE(report_.CheckApplication(TTemplateKind::tkWord));
  EXPECT_THROW(report.CreateWordReport(Template({{"[Host]"}}), Base(), rfDoc),
               automation::EAutomationError);
  // Both launchers share this state, so the empty journal also shows that CheckApplication makes
  // no automation call when Word is there.
  EXPECT_TRUE(state_->journal.empty());
}

// A missing tree is a quiet false, while a running survey is an error the caller must handle.
// Neither may start Word.
TEST_F(WordReportTest, NoTreeOrARunningSurveyStartsNothing) {
  report_.Tree = nullptr;
  EXPECT_FALSE(report_.CreateWordReport(Template({{"[Host]"}}), Base(), rfDoc));
  report_.Tree = &root_;
  // The tree takes over the engine.
  root_.AttachEngine(std::make_unique<ActiveEngine>());
  EXPECT_THROW(report_.CreateWordReport(Template({{"[Host]"}}), Base(), rfDoc), EReportError);
  EXPECT_EQ(launcher_.Started(), 0);
}

TEST_F(WordReportTest, WordsSettingsVisibilityAndClipboardAfterAReport) {
  Hosts(2);
  report_.ShowProcess = true;
  Make(Template({{"[Host]", "[Caption]"}}));
  EXPECT_FALSE(state_->checkSpelling);
  EXPECT_FALSE(state_->checkGrammar);
  EXPECT_TRUE(state_->visible);
  // Rows are added without the clipboard, which on a desk belongs to the user.
  EXPECT_EQ(clipboard_, "");
  EXPECT_EQ(Calls("Range.Copy") + Calls("Range.Paste"), 0);
  // Visible only once the working copy is saved.
  const auto& j = state_->journal;
  const auto firstSave = std::find(j.begin(), j.end(), "Document.SaveAs2 method(bstr)");
  const auto visible = std::find(j.begin(), j.end(), "Application.Visible put(bool)");
  EXPECT_LT(firstSave, visible);
  // Needed besides the comparison above, which would also hold if Visible had never been set.
  ASSERT_NE(visible, j.end());

  report_.ShowProcess = false;
  Make(Template({{"[Host]"}}));
  EXPECT_FALSE(state_->visible);
}

// The whole journal is compared, so one added, dropped or reordered call fails here and the
// expected list has to change with the builder. The two values stay in one cell because the only
// row is row 1, which the split pass passes over.
TEST_F(WordReportTest, TheCallsOfOneSmallReport) {
  AddSmallReportHost(root_);
  Make(Template(SmallReportRows()));
  EXPECT_EQ(state_->journal, SmallReportJournal());
}

// A header above the host puts its two values in row 2, and the "z" column keeps them from being
// the last cell, so the split really happens.
TEST_F(WordReportTest, TheSplitPassWalksWithTheSelection) {
  AddHost(root_, "h1", "", {{"C", "V", {"a", "b"}}});
  Make(Template({{"H", "V", "Z"}, {"[Host]", "[C.V]", "z"}}));
  const auto& j = state_->journal;
  const auto split = std::find(j.begin(), j.end(), "Cell.Split method(i4,i4)");
  ASSERT_NE(split, j.end());
  // Seven calls before the split, the split itself and nine after it. They show that each part is
  // written through the selection, which is then moved down to the next.
  const Lines after(split - 7, split + 10);
  EXPECT_EQ(after, (Lines{"Cell.RowIndex get()", "Cell.Range get()", "Range.Paragraphs get()",
                          "Paragraphs.Count get()", "Cell.Range get()", "Range.Paragraphs get()",
                          "Paragraphs.Count get()", "Cell.Split method(i4,i4)",
                          "Cell.Select method()", "Cell.Range get()", "Range.[value] get()",
                          "Application.Selection get()", "Selection.Range put(bstr)",
                          "Application.Selection get()", "Selection.MoveEnd method(i4,i4)",
                          "Application.Selection get()", "Selection.MoveDown method(i4,i4,i4)"}));
  EXPECT_EQ(Filled(), (Lines{"H | V | Z", "h1 | a | z", "^ | b | ^", ""}));
}

// What Word does on a real desk, and what the report does about it.
TEST_F(WordReportTest, WordNeverAsksAndRefusedTargetsFailTheReport) {
  Hosts(2);
  const std::string tpl = Template({{"[Host]"}});
  // No format, a refused save, an error while filling: Word is never left with a question.
  EXPECT_TRUE(report_.CreateWordReport(tpl, Base(), 0));
  // Failures count the calls of the whole double: the next report's .doc is its second save.
  state_->failures.push_back(
      {"Document.SaveAs2", state_->calls["Document.SaveAs2"] + 2, "Диск заполнен."});
  EXPECT_TRUE(report_.CreateWordReport(tpl, Base(), rfDoc));
  // One call reads the template cell and one fills each host's, so the third falls on h2.
  state_->failures.push_back(
      {"Cell.Range", state_->calls["Cell.Range"] + 3, "Ошибка посреди заполнения"});
  EXPECT_THROW(report_.CreateWordReport(tpl, Base(), rfDoc), automation::EAutomationError);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(state_->blockingPrompts.empty()) << state_->blockingPrompts.front();
  EXPECT_EQ(state_->displayAlerts, 0);

  // A read-only report file stays as it was; nothing half-written is left beside it.
  WriteWholeFile(Base() + ".doc", "old report");
  // Takes the write permission from everyone, so that the finished file cannot be moved over the
  // old one.
  fs::permissions(fs::path(Base() + ".doc"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_TRUE(report_.CreateWordReport(tpl, Base(), rfDoc | rfRTF));
  // The refused .doc also stops the .rtf, so no file is listed as saved. The message names the
  // file so that the user knows which one to free.
  EXPECT_NE(report_.SaveError().find("Report_21.12.2008.doc"), std::string::npos)
      << report_.SaveError();
  EXPECT_TRUE(report_.SavedFiles().empty());
  std::string data;
  ASSERT_TRUE(ReadWholeFile(Base() + ".doc", data));
  EXPECT_EQ(data, "old report");
  for (const auto& entry : fs::directory_iterator(dir_.Path()))
    EXPECT_FALSE(entry.is_directory()) << entry.path();
}

// The first table can be filled and the second cannot. The message must give the table's number in
// the template, counted from 1, together with Word's own reason.
TEST_F(WordReportTest, ATableWithVerticallyMergedCellsIsNamed) {
  Hosts(2);
  word_double::DocumentData doc;
  doc.body.push_back({"", word_double::DocumentData::MakeTable({{"[Host]"}})});
  doc.body.push_back({"between", nullptr});
  auto merged = word_double::DocumentData::MakeTable({{"a\rb", "x"}, {"[Host]", "y"}});
  merged->Split(merged->rows[0][0].cell.get(), 2);  // "x" now spans two rows
  doc.body.push_back({"", merged});
  WriteWholeFile(dir_.File("Merged.doc"), word_double::WriteRtf(doc));
  try {
    report_.CreateWordReport(dir_.File("Merged.doc"), Base(), rfDoc);
    FAIL() << "no error";
  } catch (const EReportError& e) {
    EXPECT_NE(std::string(e.what()).find("Таблица 2 шаблона не заполнена: Cannot access "
                                         "individual rows"),
              std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(state_->blockingPrompts.empty());
}

TEST_F(WordReportTest, AWordWithoutSaveAs2SavesWithSaveAs) {
  Hosts(1);
  state_->noSaveAs2 = true;
  EXPECT_EQ(Make(Template({{"[Host]"}}), rfDoc | rfRTF), (Lines{"h1", ""}));
  EXPECT_EQ(Calls("Document.SaveAs2"), 1);  // asked once, then remembered
  // The working copy, the .doc and the .rtf: the save refused under the newer name is made again
  // under the older one, so none is lost.
  EXPECT_EQ(Calls("Document.SaveAs"), 3);
  EXPECT_EQ(report_.SavedFiles(), (Lines{Base() + ".doc", Base() + ".rtf"}));
}

}  // namespace
}  // namespace tallix::report
