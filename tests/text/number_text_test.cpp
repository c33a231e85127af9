#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tallix {
namespace {

TEST(FloatToStr, GeneralFormat) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0,5"},
      {100, "100"},
      {-0.25, "-0,25"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {0.1 + 0.2, "0,3"},
      {12345.678, "12345,678"},
      {0, "0"},
      {-0.0, "0"},
      // Fixed up to fifteen digits before the separator, exponent form from 1E15.
      {999999999999999, "999999999999999"},
      {100000000000000, "100000000000000"},
      {1e15, "1E15"},
      {999999999999999.9, "1E15"},
      {1e20, "1E20"},
      {123456789012345678.0, "1,23456789012346E17"},
      {-2.5e300, "-2,5E300"},
      {1.7976931348623157e308, "1,79769313486232E308"},
      // Fixed down to 0.0001, exponent form below.
      {0.0001, "0,0001"},
      {0.00012345, "0,00012345"},
      {0.00001, "1E-5"},
      {0.000099999, "9,9999E-5"},
      {1.5e-7, "1,5E-7"},
      {-1e-10, "-1E-10"},
      {5e-324, "4,94065645841247E-324"},
      // A single's value as a double shows its binary fraction.
      {static_cast<double>(3.14f), "3,14000010490417"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value, ","), c.text) << c.value;
  EXPECT_EQ(FloatToStr(1.5e-7, "."), "1.5E-7");
  EXPECT_EQ(FloatToStr(-1234.5, "."), "-1234.5");
}

}  // namespace
}  // namespace tallix
