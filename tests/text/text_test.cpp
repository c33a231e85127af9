#include <gtest/gtest.h>

#include "text/cp1251.h"
#include "text/datetime.h"
#include "text/utf.h"

namespace tallix {
namespace {

TEST(Utf, RoundTripsCyrillicAndAstralText) {
  const std::string text = "Сервер №1 \xF0\x9F\x98\x80";
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide.size(), 12u);  // the emoji is a surrogate pair
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"\xC3", u"\uFFFD"},  // truncated sequence
      {"a\x80"
       "b",
       u"a\uFFFD"
       "b"},                                    // lone continuation byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong form
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.input), c.expected) << c.input;
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

// A byte above 0x7F anywhere, at every length around the eight- and 32-byte steps.
TEST(Utf, AsciiCheckSeesEveryByte) {
  for (size_t n = 0; n <= 70; ++n) {
    const std::string plain(n, 'a');
    EXPECT_TRUE(IsAscii(plain)) << n;
    for (size_t at = 0; at < n; ++at) {
      std::string text = plain;
      text[at] = '\x80';
      EXPECT_FALSE(IsAscii(text)) << n << " " << at;
    }
  }
}

TEST(Cp1251, MapsCyrillicBothWaysAndUnknownToQuestionMark) {
  EXPECT_EQ(Utf8ToCp1251("Ёж"), "\xA8\xE6");
  EXPECT_EQ(Cp1251ToUtf8("\xA8\xE6\xB9"), "Ёж№");
  EXPECT_EQ(Utf8ToCp1251("a€中b"), "a\x88?b");
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "?");  // undefined in the code page
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(byte)), byte) << b;
  }
}

TEST(DateTime, EncodesAndFormatsLikeThePlatform) {
  EXPECT_DOUBLE_EQ(EncodeDateTime({1900, 1, 1, 6, 0, 0, 0}), 2.25);
  EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 30}), 0.0);
  const CivilTime t = DecodeDateTime(45000.5);
  EXPECT_EQ(t.year, 2023);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 15);
  EXPECT_EQ(t.hour, 12);
  const LocaleFormats ru{",", "dd.MM.yyyy", "H:mm:ss"};
  EXPECT_EQ(DateTimeToStr(45000.5, ru), "15.03.2023 12:00:00");
  EXPECT_EQ(DateTimeToStr(45000.0, ru), "15.03.2023");  // no time at midnight
  const LocaleFormats us{".", "M/d/yyyy", "h:mm:ss tt"};
  EXPECT_EQ(DateTimeToStr(45000.75, us), "3/15/2023 6:00:00 PM");
}

TEST(DateTime, TimesRoundingToMidnightGoToTheNextDay) {
  // Before the epoch the fraction still counts forward from the day's start.
  const struct {
    double dt;
    const char* text;
  } cases[] = {
      {1.9999999999, "01.01.1900"},
      {-1.25, "29.12.1899 6:00:00"},
      {-1.9999999999, "30.12.1899"},
      {-0.9999999999, "31.12.1899"},
  };
  const LocaleFormats ru{",", "dd.MM.yyyy", "H:mm:ss"};
  for (const auto& c : cases) EXPECT_EQ(DateTimeToStr(c.dt, ru), c.text) << c.dt;
}

}  // namespace
}  // namespace tallix
