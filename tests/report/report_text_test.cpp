/*
 * Checks the report's string helpers against fixed inputs and exact results, mostly at the edges:
 * overlapping matches, control codes, mixed line breaks and characters barred from file names. The
 * tests share no state.
 */
#include "report/report_text.h"

#include <gtest/gtest.h>

namespace tallix::report {
namespace {

// The search goes on behind each match: in aaa the first two letters become b and one a is left,
// giving ba.
TEST(ReportText, ReplaceAllIgnoresCaseOfLatinAndCyrillicLetters) {
  struct Case {
    const char* text;
    const char* find;
    const char* with;
    const char* expected;
  } cases[] = {
      {"PC: [Host] ([HOST])", "[Host]", "ws01", "PC: ws01 (ws01)"},
      {"[host][Host]", "[Host]", "x", "xx"},
      {"Имя: [ХОСТ] и [хост]", "[Хост]", "ПК", "Имя: ПК и ПК"},
      {"Ёлка ёлка", "ЁЛКА", "ель", "ель ель"},
      // The inserted text is not searched again.
      {"[Host]", "[Host]", "[Host][Host]", "[Host][Host]"},
      {"aaa", "aa", "b", "ba"},
      {"no match", "[Host]", "x", "no match"},
      {"", "[Host]", "x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.find, c.with), c.expected) << c.text;
  }
}

TEST(ReportText, TrimRemovesCodesUpTo32AndTheEndOfCellMark) {
  EXPECT_EQ(TrimControl(" \t\r\nab c\r\a"), "ab c");
  // The length is given because the literal starts with a zero byte, which would otherwise end the
  // string at once.
  EXPECT_EQ(TrimControl(std::string("\0x\x1f", 3)), "x");
  EXPECT_EQ(TrimControl("\r\a"), "");
  EXPECT_EQ(TrimControl("Привет "), "Привет");  // bytes of Cyrillic letters stay
}

TEST(ReportText, UpperCasesLatinLettersOnly) {
  EXPECT_EQ(UpperLatin("[win32_bios.Версия]"), "[WIN32_BIOS.Версия]");
}

TEST(ReportText, SplitsLinesAtEveryKindOfBreak) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
  // An empty line in the middle is kept, but a break at the very end adds none.
  EXPECT_EQ(SplitLines("a\r\n\r\nc\r\n"), (V{"a", "", "c"}));
  EXPECT_EQ(SplitLines(""), V{});
}

TEST(ReportText, FileNamesLoseWhatAFileNameCannotHold) {
  EXPECT_EQ(FileNameSafe("12/21/2008"), "12-21-2008");
  EXPECT_EQ(FileNameSafe("21.12.2008"), "21.12.2008");
  // Each barred character becomes one hyphen.
  EXPECT_EQ(FileNameSafe("a\\b:c*d?e\"f<g>h|i"), "a-b-c-d-e-f-g-h-i");
}

}  // namespace
}  // namespace tallix::report
