/*
 * Pins down how VarToInt32, VarToReal, VarToBool and VarToStr treat variants of different types,
 * including the exact text of their errors. Each conversion has a table of accepted values, and
 * refused ones are run through ErrorOf, which turns a thrown EVariantError into its message for
 * comparison. Two kinds of failure are kept apart: a value that is a number but out of range
 * overflows, while one that has no numeric reading could not be converted. The cases share no
 * state, so they can run in any order.
 */
#include "survey/variant_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tallix {
namespace {

using wmi::Variant;
using wmi::VarType;

// Works on its own copy, so a factory's result can be resized inside a table row. The width
// decides the type name in messages: an unsigned value marked 32 bits is reported as LongWord,
// while one left as the factory made it is reported as UInt64.
Variant Sized(Variant v, uint8_t bits) {
  v.bits = bits;
  return v;
}

// The message of the EVariantError that `f` throws, or "" when it returns.
template <typename F>
std::string ErrorOf(F f) {
  // Other exception types pass through and fail the test. A call that returns yields "", which
  // can't equal an expected message, so a missing throw is noticed as well.
  try {
    f();
  } catch (const EVariantError& e) {
    return e.what();
  }
  return "";
}

// An empty variant counts as 0, unlike Null, which fails in the next test. True is -1, not 1. A
// date is rounded like a real, so 1.5 becomes 2. Text may have blanks around it, a sign and
// leading zeros.
TEST(VariantConvert, ToInt32) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    Variant v;
    int32_t result;
  } cases[] = {
      {Variant(), 0},
      {Variant::Int(42), 42},
      {Variant::Int(kMax), kMax},
      {Variant::Int(kMin), kMin},
      {Sized(Variant::UInt(200), 8), 200},
      {Variant::Bool(true), -1},
      {Variant::Bool(false), 0},
      // Reals round half to even.
      {Variant::Real(2.5), 2},
      {Variant::Real(3.5), 4},
      {Variant::Real(-2.5), -2},
      {Variant::Real(-3.5), -4},
      {Variant::Real(2.4999), 2},
      {Variant::Real(-7.6), -8},
      {Variant::Date(1.5), 2},
      {Variant::Str("42"), 42},
      {Variant::Str("  -17\t"), -17},
      {Variant::Str("+8"), 8},
      {Variant::Str("007"), 7},
      {Variant::Str("2147483647"), kMax},
      {Variant::Str("-2147483648"), kMin},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the type name tells
  // which kind of row failed.
  for (const Case& c : cases) EXPECT_EQ(VarToInt32(c.v), c.result) << VarTypeName(c.v);
}

// The first two rows lie one step outside the range: 2147483648 and -2147483649. NaN is reported
// as an overflow, and so is digit text too long even for 64 bits. Text is stricter than a real:
// "1.5" is refused, though the real 2.5 is rounded to 2.
TEST(VariantConvert, ToInt32Failures) {
  struct Case {
    Variant v;
    const char* message;
  } cases[] = {
      {Variant::Int(int64_t{1} << 31),
       "Overflow while converting variant of type (Int64) into type (Integer)"},
      {Variant::Int(-(int64_t{1} << 31) - 1),
       "Overflow while converting variant of type (Int64) into type (Integer)"},
      {Sized(Variant::UInt(4000000000u), 32),
       "Overflow while converting variant of type (LongWord) into type (Integer)"},
      {Variant::UInt(std::numeric_limits<uint64_t>::max()),
       "Overflow while converting variant of type (UInt64) into type (Integer)"},
      {Variant::Real(3e9),
       "Overflow while converting variant of type (Double) into type (Integer)"},
      {Variant::Real(std::nan("")),
       "Overflow while converting variant of type (Double) into type (Integer)"},
      {Variant::Str("2147483648"),
       "Overflow while converting variant of type (String) into type (Integer)"},
      {Variant::Str("-99999999999999999999999"),
       "Overflow while converting variant of type (String) into type (Integer)"},
      {Variant::Str("12a"), "Could not convert variant of type (String) into type (Integer)"},
      {Variant::Str(""), "Could not convert variant of type (String) into type (Integer)"},
      {Variant::Str(" - "), "Could not convert variant of type (String) into type (Integer)"},
      {Variant::Str("1.5"), "Could not convert variant of type (String) into type (Integer)"},
      {Variant::Str("1 2"), "Could not convert variant of type (String) into type (Integer)"},
      {Variant::Null(), "Could not convert variant of type (Null) into type (Integer)"},
      {Variant::Of(VarType::Object),
       "Could not convert variant of type (Unknown) into type (Integer)"},
      {Variant::Arr({Variant::Int(1)}),
       "Could not convert variant of type (Array) into type (Integer)"},
  };
  // ErrorOf returns a std::string, so this compares the characters and not two pointers.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { VarToInt32(c.v); }), c.message);
}

// With a comma as the locale's separator, both "0,5" and "1.25" must be read. The largest UInt64
// has no exact double; the expected literal itself rounds to 2^64. Values too small for a double
// become 0 without an error, whether written with an exponent or as a long row of decimals.
TEST(VariantConvert, ToReal) {
  LocaleFormats comma;
  comma.decimalSeparator = ",";
  struct Case {
    Variant v;
    double result;
  } cases[] = {
      {Variant(), 0},
      {Variant::Int(-3), -3},
      {Variant::UInt(std::numeric_limits<uint64_t>::max()), 18446744073709551615.0},
      {Variant::Bool(true), -1},
      {Variant::Real(0.25), 0.25},
      {Variant::Str("0,5"), 0.5},
      {Variant::Str(" 1.25 "), 1.25},
      {Variant::Str("-1e3"), -1000},
      {Variant::Str("2,5E-2"), 0.025},
      {Variant::Str("1e-999"), 0},
      {Variant::Str("0.0000000000000000000000000000000000000000000000000000000000000000000000000"
                    "0000000000000000000000000000000000000000000000000000000000000000000000000"
                    "0000000000000000000000000000000000000000000000000000000000000000000000000"
                    "0000000000000000000000000000000000000000000000000000000000000000000000000"
                    "0000000000000000000000000000000000000000000000000000000000000000000000001"),
       0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(VarToReal(c.v, comma), c.result) << c.v.text;

  // Only the large end fails: 1e999 overflows, whereas 1e-999 in the table above gives 0.
  EXPECT_EQ(ErrorOf([&] { VarToReal(Variant::Str("1e999"), comma); }),
            "Overflow while converting variant of type (String) into type (Double)");
  // Accepting two separators must not allow both in one number, or one twice. An exponent sign or
  // a point without digits is no number either.
  for (const char* junk : {"", "abc", "1,2,3", "1e", ".", "1.5,5"})
    EXPECT_EQ(ErrorOf([&] { VarToReal(Variant::Str(junk), comma); }),
              "Could not convert variant of type (String) into type (Double)")
        << junk;
  EXPECT_EQ(ErrorOf([&] { VarToReal(Variant::Arr({}), comma); }),
            "Could not convert variant of type (Array) into type (Double)");
}

// A number is true when it isn't zero, with no rounding or narrowing first: -0.1 would round to 0,
// and 2^63 would lose its only set bit if cut to 32 bits. Text may be either word in any letter
// case, or a number, so "0.5" is true.
TEST(VariantConvert, ToBool) {
  struct Case {
    Variant v;
    bool result;
  } cases[] = {
      {Variant(), false},
      {Variant::Int(0), false},
      {Variant::Int(2), true},
      {Variant::UInt(1ull << 63), true},
      {Variant::Real(0.0), false},
      {Variant::Real(-0.1), true},
      {Variant::Bool(true), true},
      {Variant::Str("TRUE"), true},
      {Variant::Str(" true "), true},
      {Variant::Str("False"), false},
      {Variant::Str("fAlSe"), false},
      {Variant::Str("0"), false},
      {Variant::Str("-1"), true},
      {Variant::Str("0.5"), true},
  };
  for (const Case& c : cases) EXPECT_EQ(VarToBool(c.v), c.result) << c.v.text;
  // Unknown text must raise an error and not quietly count as false; that includes the empty
  // string.
  for (const char* junk : {"yes", "", "Truth", "1x"})
    EXPECT_EQ(ErrorOf([&] { VarToBool(Variant::Str(junk)); }),
              "Could not convert variant of type (String) into type (Boolean)")
        << junk;
  EXPECT_EQ(ErrorOf([] { VarToBool(Variant::Arr({Variant::Bool(true)})); }),
            "Could not convert variant of type (Array) into type (Boolean)");
}

// Whole numbers are checked at the ends of the 64-bit ranges. The locale affects reals and dates,
// while text passes through unchanged, also beyond ASCII.
TEST(VariantConvert, ToStr) {
  LocaleFormats ru;
  ru.decimalSeparator = ",";
  ru.shortDate = "dd.MM.yyyy";
  ru.longTime = "HH:mm:ss";
  // Day 1 and month 3 differ, so swapped fields would show, and the single digits check the
  // padding with zeros.
  const double date = EncodeDateTime({2024, 3, 1, 12, 30, 5});
  struct Case {
    Variant v;
    const char* text;
  } cases[] = {
      {Variant(), ""},
      {Variant::Int(-5), "-5"},
      {Variant::Int(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Variant::UInt(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {Variant::Bool(true), "True"},
      {Variant::Bool(false), "False"},
      {Variant::Real(0.5), "0,5"},
      {Variant::Str("как есть"), "как есть"},
      {Variant::Date(date), "01.03.2024 12:30:05"},
  };
  for (const Case& c : cases) EXPECT_EQ(VarToStr(c.v, ru), c.text);
  EXPECT_EQ(ErrorOf([&] { VarToStr(Variant::Of(VarType::Object), ru); }),
            "Could not convert variant of type (Unknown) into type (String)");
  // Null has no text form, whereas the empty variant in the table gives "".
  EXPECT_EQ(ErrorOf([&] { VarToStr(Variant::Null(), ru); }),
            "Could not convert variant of type (Null) into type (String)");
}

TEST(VariantConvert, ErrorIsATallixException) {
  try {
    VarToInt32(Variant::Str("x"));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "EVariantError");
  }
}

}  // namespace
}  // namespace tallix
