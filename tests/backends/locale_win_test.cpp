#include "backends/locale_win.h"

#include <gtest/gtest.h>

#include "survey/property_text.h"

namespace tallix::platform {
namespace {

// Run with LC_ALL=ru_RU.UTF-8, which Wine maps to the Russian user locale.
TEST(UserLocale, RussianSettings) {
  const LocaleFormats f = ReadUserLocale();
  EXPECT_EQ(f.decimalSeparator, ",");
  EXPECT_EQ(f.shortDate, "dd.MM.yyyy");
  EXPECT_TRUE(f.longTime == "H:mm:ss" || f.longTime == "HH:mm:ss") << f.longTime;
  SetUserLocale(f);
  EXPECT_EQ(PropertyText(wmi::Variant::Real(0.5), wmi::kCimReal64), "0,5");
}

}  // namespace
}  // namespace tallix::platform
