// tallixctl report --word: the real program, with Word's registered name reaching the double's
// local server in the test prefix.
#include <gtest/gtest.h>

#include "../ctl/run_ctl.h"
#include "files/files.h"
#include "report_fixture.h"
#include "store/codec.h"
#include "store/store.h"
#include "word_document.h"

namespace tallix {
namespace {

using testing::ScratchDir;

// Every test starts with a saved store of one host and a template beside it, both in a scratch
// folder of its own. The host has two BIOS versions and the template's version column is not the
// last, so a filled report must show a split row.
class WordCtl : public ::testing::Test {
 protected:
  WordCtl() {
    TTallix root;
    testing::AddHost(root, "srv-01", "Сервер", {{"Win32_BIOS", "Version", {"A02", "B03"}}});
    // The codec is set on the tree before the save that needs it.
    UseStoreCodec(root);
    SaveToFile(root, dir_.File("s.dat"), true);
    template_ = testing::WriteTemplate(
        dir_, "Hosts.doc", {"Отчет на [Date]"},
        {{"Имя", "Версия", "Место"}, {"[Host]", "[Win32_BIOS.Version]", "-"}});
  }
  CtlResult Run(const std::vector<std::string>& args) const { return RunCtl(dir_.File(""), args); }

  ScratchDir dir_;
  std::string template_;
};

#ifdef _WIN32

TEST_F(WordCtl, FillsTheTemplateAndSavesTheChosenFormats) {
  const std::string base = dir_.File("Report_1");
  const CtlResult r =
      Run({"report", dir_.File("s.dat"), "--word", template_, base, "--formats", "rtf,doc"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The paths come out in the report's fixed order, .doc before .rtf, although the option named
  // rtf first.
  EXPECT_EQ(r.out, base + ".doc\n" + base + ".rtf\n");
  std::string data;
  ASSERT_TRUE(ReadWholeFile(base + ".rtf", data));
  word_double::DocumentData doc;
  ASSERT_TRUE(word_double::ReadRtf(data, doc));
  const auto lines = word_double::Dump(doc);
  // One paragraph, the header row, two rows for the host's two versions and the empty paragraph
  // after the table.
  ASSERT_EQ(lines.size(), 5u);
  // The program uses the real date, so only the placeholder's replacement can be checked, not the
  // text.
  EXPECT_NE(lines[0], "Отчет на [Date]");
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 1, lines.end()),
      (std::vector<std::string>{"Имя | Версия | Место", "srv-01 | A02 | -", "^ | B03 | ^", ""}));
  EXPECT_FALSE(FileExists(base + ".htm"));
}

TEST_F(WordCtl, FailuresGiveOne) {
  const CtlResult missing =
      Run({"report", dir_.File("s.dat"), "--word", dir_.File("Missing.doc"), dir_.File("R")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Missing.doc"), std::string::npos) << missing.err;
  // A folder that does not exist: the filling works, the saving does not.
  const CtlResult unsaved =
      Run({"report", dir_.File("s.dat"), "--word", template_, dir_.File("no/such/R")});
  EXPECT_EQ(unsaved.status, 1);
  EXPECT_NE(unsaved.err.find("сохранение прервано"), std::string::npos) << unsaved.err;
}

#else

TEST_F(WordCtl, NeedsTheWindowsBuild) {
  const CtlResult r = Run({"report", dir_.File("s.dat"), "--word", template_, dir_.File("R")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Windows"), std::string::npos) << r.err;
}

#endif

// Status 2 means a wrong command line, status 1 a report that failed. These cases stand outside
// the platform branches because they are refused before Word matters.
TEST_F(WordCtl, WrongFormatsAreUsageErrors) {
  const std::string s = dir_.File("s.dat");
  // In order: no report name, an unknown format, an empty list, an option without its value, and
  // formats given to a CSV report.
  const std::vector<std::vector<std::string>> cases = {
      {"report", s, "--word", template_},
      {"report", s, "--word", template_, "R", "--formats", "pdf"},
      {"report", s, "--word", template_, "R", "--formats", ""},
      {"report", s, "--word", template_, "R", "--formats"},
      {"report", s, "--csv", "x.csv", "--formats", "doc"},
  };
  for (const auto& args : cases) {
    const CtlResult r = Run(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("tallixctl report --help"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tallix
