// The report builder through real COM: the double's class registered by this process, the
// double as a local server (as Word runs), and report files opened through the shell.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "backends/automation_com.h"
#include "dispatch_adapter.h"
#include "files/files.h"
#include "platform/com_apartment.h"
#include "report/word_report.h"
#include "report_fixture.h"
#include "small_report.h"
#include "text/utf.h"
#include "word_bench.h"

namespace tallix::report {
namespace {

using Lines = std::vector<std::string>;

// An empty value is passed on as null, which deletes the variable instead of leaving it set to
// nothing. The casts hold because wchar_t has 16 bits on Windows, as char16_t has.
void SetEnv(const char* name, const std::string& value) {
  const std::u16string n = Utf8ToUtf16(name), v = Utf8ToUtf16(value);
  SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(n.c_str()),
                          value.empty() ? nullptr : reinterpret_cast<const wchar_t*>(v.c_str()));
}

// A file that cannot be read gives an empty list, so a caller may poll for a file that another
// process has yet to create. The CR of a CR LF ending is dropped, and lines compare equal with
// either ending.
Lines ReadLines(const std::string& path) {
  std::string data;
  Lines lines;
  if (!ReadWholeFile(path, data)) return lines;
  std::istringstream in(data);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Member order matters here: com_ is built first and destroyed last, so COM outlives the launcher,
// and report_ comes after the launcher and the tree it points to. The destructor deletes the
// variables that steer the double, because they belong to the process and would otherwise reach
// the next test.
class ComReportTest : public ::testing::Test {
 protected:
  ComReportTest() : report_(ReportServices{&launcher_, nullptr, nullptr}) {
    report_.Tree = &root_;
    testing::AddSmallReportHost(root_);
    template_ = testing::WriteTemplate(dir_, "Hosts.doc", {}, testing::SmallReportRows());
  }
  ~ComReportTest() override {
    SetEnv("TALLIX_WORD_JOURNAL", "");
    SetEnv("TALLIX_WORD_FAIL", "");
    SetEnv("TALLIX_WORD_BUSY", "");
  }
  // The path has no extension; the report appends one for each format asked for, such as ".doc"
  // for rfDoc.
  std::string Base() const { return dir_.File("Report_1"); }

  platform::ComApartment com_;
  platform::ComLauncher launcher_;
  testing::ScratchDir dir_;
  TTallix root_;
  TReport report_;
  std::string template_;
};

TEST_F(ComReportTest, InProcessTheCallsAreThoseOfTheInterface) {
  // The test and the registered double share this state, so the calls can be read here after the
  // report is done.
  auto state = std::make_shared<word_double::WordState>();
  word_double::ScopedWordDouble registration(state);
  ASSERT_TRUE(registration.Registered());
  EXPECT_TRUE(report_.CheckApplication(TTemplateKind::tkWord));
  EXPECT_TRUE(report_.CreateWordReport(template_, Base(), rfDoc));
  EXPECT_EQ(state->journal, testing::SmallReportJournal());
  EXPECT_TRUE(FileExists(Base() + ".doc"));
  ASSERT_FALSE(state->documents.empty());
  EXPECT_EQ(word_double::Dump(*state->documents.back()), (Lines{"h1 | a/b | x", ""}));
}

TEST_F(ComReportTest, TheApplicationsMessageAndUnknownNamesComeThrough) {
  auto state = std::make_shared<word_double::WordState>();
  state->failures.push_back({"Cell.Range", 2, "Сбой посреди заполнения"});
  word_double::ScopedWordDouble registration(state);
  try {
    report_.CreateWordReport(template_, Base(), rfRTF);
    FAIL() << "no error";
  } catch (const automation::EAutomationError& e) {
    EXPECT_STREQ(e.what(), "Сбой посреди заполнения");
  }
  // The error must not leave the document open or the application running, and neither may be
  // closed twice.
  EXPECT_EQ(state->calls["Document.Close"], 1);
  EXPECT_EQ(state->calls["Application.Quit"], 1);
  // A run that fails halfway still leaves its file on disk.
  EXPECT_TRUE(FileExists(Base() + ".rtf"));

  auto word = launcher_.Create("Word.Application");
  try {
    // A name the object does not know must come back in the error text, or the reader could not
    // tell which member was missing.
    automation::Get(*word, "NoSuchMember");
    FAIL() << "no error";
  } catch (const automation::EAutomationError& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchMember"), std::string::npos) << e.what();
  }
}

TEST_F(ComReportTest, AnUnregisteredApplicationIsReportedNotStarted) {
  TReport report(ReportServices{&launcher_, nullptr, nullptr, "Tallix.NotRegistered"});
  report.Tree = &root_;
  EXPECT_FALSE(report.CheckApplication(TTemplateKind::tkWord));
  EXPECT_THROW(report.CreateWordReport(template_, Base(), rfDoc), automation::EAutomationError);
  // A refused start must leave nothing beside the template under its name plus "._".
  EXPECT_FALSE(FileExists(template_ + "._"));
}

// One test for both runs: a second server started beside the first could be handed the first
// one's class while it is going away.
TEST_F(ComReportTest, ThroughTheLocalServer) {
  // The server runs in a process of its own, so its calls are read from a file and not from a
  // shared WordState.
  const std::string journal = dir_.File("journal.txt");
  SetEnv("TALLIX_WORD_JOURNAL", journal);
  EXPECT_TRUE(report_.CreateWordReport(template_, Base(), rfDoc | rfHTML));
  Lines expected = testing::SmallReportJournal();
  // The usual journal ends with a save, Document.Close and Application.Quit. Inserting two places
  // before the end puts the second save after the first and ahead of the close.
  expected.insert(expected.end() - 2, "Document.SaveAs2 method(bstr,i4)");  // the .htm
  EXPECT_EQ(ReadLines(journal), expected);
  EXPECT_TRUE(FileExists(Base() + ".doc"));
  EXPECT_TRUE(FileExists(Base() + ".htm"));

  // An error in the server's process still closes the document and quits.
  std::filesystem::remove(std::filesystem::u8path(journal));
  SetEnv("TALLIX_WORD_FAIL", "Cells.Item:2:Ошибка в другом процессе");
  try {
    report_.CreateWordReport(template_, Base(), rfDoc);
    FAIL() << "no error";
  } catch (const automation::EAutomationError& e) {
    EXPECT_STREQ(e.what(), "Ошибка в другом процессе");
  }
  // The successful run ended with the same three lines, so this check proves something because the
  // old journal was removed first. The size check keeps end() - 3 inside the list.
  const Lines lines = ReadLines(journal);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
            (Lines{"Document.SaveAs2 method(bstr,i4)", "Document.Close method(i4)",
                   "Application.Quit method(i4)"}));
}

// A busy Word (a dialog open, still starting) rejects calls; the report waits for it, and
// gives up with a message that says why when it stays busy.
TEST_F(ComReportTest, ABusyWordIsWaitedForThenGivenUp) {
  const std::string journal = dir_.File("journal.txt");
  SetEnv("TALLIX_WORD_JOURNAL", journal);
  SetEnv("TALLIX_WORD_BUSY", "5");
  EXPECT_TRUE(report_.CreateWordReport(template_, Base(), rfDoc));
  // The journal equals that of an undisturbed run: the calls turned away while busy add no lines,
  // and none of the report's calls is lost or repeated.
  EXPECT_EQ(ReadLines(journal), testing::SmallReportJournal());
  EXPECT_TRUE(FileExists(Base() + ".doc"));

  SetEnv("TALLIX_WORD_BUSY", "always");
  // This launcher gets a limit of its own, so that the test need not sit through the default one
  // of the fixture's launcher.
  platform::ComLauncher impatient(1000);
  TReport report(ReportServices{&impatient, nullptr, nullptr});
  report.Tree = &root_;
  const auto start = std::chrono::steady_clock::now();
  try {
    // Another base name keeps this attempt away from the .doc saved above.
    report.CreateWordReport(template_, dir_.File("Other"), rfDoc);
    FAIL() << "no error";
  } catch (const automation::EAutomationError& e) {
    EXPECT_NE(std::string(e.what()).find("приложение занято"), std::string::npos) << e.what();
  }
  // The bound is generous on purpose: it catches a wait that does not end, without depending on
  // the speed of the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  SetEnv("TALLIX_WORD_BUSY", "");
}

TEST_F(ComReportTest, SavedFilesAreOpenedThroughTheShellInTheSavingOrder) {
  auto state = std::make_shared<word_double::WordState>();
  word_double::ScopedWordDouble registration(state);
  const std::string log = dir_.File("opened.txt");
  SetEnv("TALLIX_OPEN_LOG", log);
  TReport report(ReportServices{&launcher_, platform::ShellOpen, nullptr});
  report.Tree = &root_;
  report.OpenReport = true;
  EXPECT_TRUE(report.CreateWordReport(template_, Base(), rfDoc | rfRTF | rfHTML | rfHTMLArch));
  // Each file starts an opener of its own; they are told apart by their start times.
  Lines lines;
  // The openers run on their own after CreateWordReport returns, so the log is polled until it has
  // four lines. 500 rounds of 20 ms give them at least about ten seconds; after that the
  // comparison below fails with what has arrived.
  for (int i = 0; i < 500 && lines.size() < 4; ++i) {
    Sleep(20);
    lines = ReadLines(log);
  }
  // The fixture's destructor does not clear this variable, so it is done here.
  SetEnv("TALLIX_OPEN_LOG", "");
  // Each line is a start time, a space and a path. Sorting as text gives the order of starting as
  // long as the times are written with equal width.
  std::sort(lines.begin(), lines.end());
  Lines paths;
  // The cut is at the first space, so spaces within the path survive. A line without one is kept
  // whole, since npos + 1 is 0.
  for (const std::string& line : lines) paths.push_back(line.substr(line.find(' ') + 1));
  // The order is fixed by the report and not by the flags: .mht precedes .htm, although rfHTMLArch
  // is named last.
  EXPECT_EQ(paths, (Lines{Base() + ".doc", Base() + ".rtf", Base() + ".mht", Base() + ".htm"}));
}

// Benchmark-style: a report of 100 hosts through real COM calls into the double in process.
TEST_F(ComReportTest, HundredHostsThroughCom) {
  auto state = std::make_shared<word_double::WordState>();
  word_double::ScopedWordDouble registration(state);
  // The lambda reads the journal's size when RunBench calls it, not when it is passed.
  testing::RunBench(dir_, launcher_, 100, "IDispatch, double in process",
                    [&] { return state->journal.size(); });
  // One application serves the whole report, however many hosts it has.
  EXPECT_EQ(state->calls["Application.Quit"], 1);
}

}  // namespace
}  // namespace tallix::report
