/*
 * Pins down the text that PropertyText makes from a WMI value and its CIM type code. Two tables
 * cover the conversions that give a text and those that must throw, both with a fixed decimal
 * comma so that the machine's locale plays no part. The remaining tests take the other overloads:
 * one reads value and type from a property object, the other takes its formats from the user
 * locale.
 */
#include "survey/property_text.h"

#include <gtest/gtest.h>

#include "survey/variant_convert.h"

namespace tallix {
namespace {

using wmi::Variant;
using wmi::VarType;

// Only the decimal separator is set; the other formats keep their defaults.
LocaleFormats Comma() {
  LocaleFormats f;
  f.decimalSeparator = ",";
  return f;
}

// Array rows show that every element is preceded by a blank, the first included: 1, -2 and "3"
// give " 1 -2 3", and an empty string before "B" gives two blanks. An empty integer or string
// array gives the same text as a null. Object and char16 codes give a fixed text whatever the
// value holds, arrays included.
TEST(PropertyText, Rules) {
  const Variant object = Variant::Of(VarType::Object);
  struct Case {
    const char* name;
    Variant value;
    // Kept apart from the value's own type because the two may disagree, and the code then picks
    // the conversion: Bool(true) gives "-1" under sint16 but "True" under boolean.
    int32_t cimType;
    const char* text;
  } cases[] = {
      {"null string", Variant::Null(), wmi::kCimString, "emply"},
      {"null integer", Variant::Null(), wmi::kCimSInt32, "emply"},
      {"null object", Variant::Null(), wmi::kCimObject, "emply"},
      {"reference with a value", Variant::Str("Win32_Foo.Name=\"x\""), wmi::kCimReference, "emply"},
      {"unknown code", Variant::Int(1), 0, "emply"},
      {"array flag is not a code", Variant::Str("x"), 0x2000 | wmi::kCimString, "emply"},

      {"sint32", Variant::Int(-42), wmi::kCimSInt32, "-42"},
      {"uint8", Variant::UInt(255), wmi::kCimUInt8, "255"},
      {"uint16 as I4", Variant::Int(65535), wmi::kCimUInt16, "65535"},
      {"uint32 delivered as I4 stays signed", Variant::Int(-1), wmi::kCimUInt32, "-1"},
      {"sint64 as text", Variant::Str("-2147483648"), wmi::kCimSInt64, "-2147483648"},
      {"boolean under an integer code", Variant::Bool(true), wmi::kCimSInt16, "-1"},
      {"empty integer", Variant(), wmi::kCimSInt32, "0"},

      {"real64 half", Variant::Real(0.5), wmi::kCimReal64, "0,5"},
      {"real32", Variant::Real(static_cast<double>(1.25f)), wmi::kCimReal32, "1,25"},
      {"real from integer", Variant::Int(3), wmi::kCimReal64, "3"},
      {"real large", Variant::Real(1e20), wmi::kCimReal64, "1E20"},

      {"string", Variant::Str("Microsoft Windows 10"), wmi::kCimString, "Microsoft Windows 10"},
      {"empty string", Variant::Str(""), wmi::kCimString, ""},
      {"empty value as text", Variant(), wmi::kCimString, ""},
      {"uint64 beyond 64 bits of int", Variant::Str("18446744073709551615"), wmi::kCimUInt64,
       "18446744073709551615"},
      {"uint64 as a number", Variant::UInt(18446744073709551615u), wmi::kCimUInt64,
       "18446744073709551615"},
      {"integer under the string code", Variant::Int(7), wmi::kCimString, "7"},

      {"false", Variant::Bool(false), wmi::kCimBoolean, "False"},
      {"true", Variant::Bool(true), wmi::kCimBoolean, "True"},
      {"boolean from text", Variant::Str("true"), wmi::kCimBoolean, "True"},
      {"boolean from zero", Variant::Int(0), wmi::kCimBoolean, "False"},

      {"object", object, wmi::kCimObject, "CIM Object"},
      {"object code with text", Variant::Str("x"), wmi::kCimObject, "CIM Object"},
      {"object array", Variant::Arr({object, object}), wmi::kCimObject, "CIM Object"},
      {"char16", Variant::Int(65), wmi::kCimChar16, "16-bit char"},
      {"char16 array", Variant::Arr({Variant::Int(65)}), wmi::kCimChar16, "16-bit char"},
      {"datetime text unchanged", Variant::Str("20240301123000.000000+180"), wmi::kCimDateTime,
       "20240301123000.000000+180"},
      {"datetime empty", Variant(), wmi::kCimDateTime, ""},

      {"integer array of one", Variant::Arr({Variant::Int(7)}), wmi::kCimUInt16, " 7"},
      {"integer array", Variant::Arr({Variant::Int(1), Variant::Int(-2), Variant::Str("3")}),
       wmi::kCimSInt32, " 1 -2 3"},
      {"empty integer array", Variant::Arr({}), wmi::kCimSInt32, "emply"},
      {"string array", Variant::Arr({Variant::Str("A"), Variant::Str("B")}), wmi::kCimString,
       " A B"},
      {"string array with an empty element", Variant::Arr({Variant::Str(""), Variant::Str("B")}),
       wmi::kCimString, "  B"},
      {"empty string array", Variant::Arr({}), wmi::kCimString, "emply"},
      {"uint64 array", Variant::Arr({Variant::Str("1"), Variant::Str("2")}), wmi::kCimUInt64,
       " 1 2"},
      {"reference array", Variant::Arr({Variant::Str("x")}), wmi::kCimReference, "emply"},
  };
  // All rows share this one check, so the row's name is what tells a failure apart.
  for (const Case& c : cases)
    EXPECT_EQ(PropertyText(c.value, c.cimType, Comma()), c.text) << c.name;
}

// Integer codes convert through a signed 32-bit range, even for sint64 and uint32: "-2147483648"
// passes in the table above, while 4294967295 and an array element of 1 << 40 throw here. uint64
// is not held to that range, as its digits come out as text. Arrays under boolean, real and
// datetime codes throw, and for boolean an empty one does too.
TEST(PropertyText, ConversionErrorsEscape) {
  struct Case {
    const char* name;
    Variant value;
    int32_t cimType;
  } cases[] = {
      {"sint64 beyond 32 bits", Variant::Str("9223372036854775807"), wmi::kCimSInt64},
      {"uint32 beyond 32 bits", Variant::UInt(4294967295u), wmi::kCimUInt32},
      {"integer junk", Variant::Str("n/a"), wmi::kCimSInt32},
      {"integer array element out of range",
       Variant::Arr({Variant::Int(1), Variant::Int(1ll << 40)}), wmi::kCimSInt64},
      {"boolean array", Variant::Arr({Variant::Bool(true)}), wmi::kCimBoolean},
      {"real array", Variant::Arr({Variant::Real(1)}), wmi::kCimReal64},
      {"datetime array", Variant::Arr({Variant::Str("20240301123000.000000+180")}),
       wmi::kCimDateTime},
      {"empty boolean array", Variant::Arr({}), wmi::kCimBoolean},
      {"object as text", Variant::Of(VarType::Object), wmi::kCimString},
  };
  // An exception of an unrelated type fails the row as well, so the kind of error is part of the
  // rule.
  for (const Case& c : cases)
    EXPECT_THROW(PropertyText(c.value, c.cimType, Comma()), EVariantError) << c.name;
}

// A property whose type cannot be read.
class BrokenTypeProperty : public wmi::Property {
 public:
  explicit BrokenTypeProperty(Variant v) : value_(std::move(v)) {}
  std::string Name() const override { return "P"; }
  Variant Value() const override { return value_; }
  int32_t CIMType() const override { throw wmi::EWmiError("CIMType failed"); }

 private:
  Variant value_;
};

// CIMType() of this property throws, so the first check passes only if a null value is answered
// without needing the type. The second shows that for any other value the type is read and its
// error reaches the caller.
TEST(PropertyText, NullIsDecidedBeforeTheType) {
  EXPECT_EQ(PropertyText(BrokenTypeProperty(Variant::Null()), Comma()), "emply");
  EXPECT_THROW(PropertyText(BrokenTypeProperty(Variant::Int(1)), Comma()), wmi::EWmiError);
}

TEST(PropertyText, UsesTheUserDecimalSeparator) {
  // A copy, so the SetUserLocale calls below leave it as it was.
  const LocaleFormats saved = UserLocale();
  LocaleFormats f = saved;
  f.decimalSeparator = ",";
  SetUserLocale(f);
  // No formats are passed here, so the separator has to come from the locale just set. Setting a
  // second one afterwards shows that it is looked up again on a later call, not kept from the
  // first.
  EXPECT_EQ(PropertyText(Variant::Real(0.5), wmi::kCimReal64), "0,5");
  f.decimalSeparator = ".";
  SetUserLocale(f);
  EXPECT_EQ(PropertyText(Variant::Real(-0.25), wmi::kCimReal32), "-0.25");
  // Puts the locale back for the tests that run later in this process. The checks above are EXPECT
  // and not ASSERT, so a failed comparison still reaches this line.
  SetUserLocale(saved);
}

}  // namespace
}  // namespace tallix
