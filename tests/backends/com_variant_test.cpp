/*
 * Checks how FromComVariant turns a COM VARIANT into a wmi::Variant: scalars, reals, texts, dates,
 * objects, arrays and the kinds it refuses. Each case puts a type tag and a payload straight into
 * the VARIANT behind a UniqueVariant, converts what Get() returns and compares type, value and
 * sometimes width. Scalar() builds the payloads that fit in eight bytes; strings and arrays are
 * made by hand with the SysAllocString and SafeArray calls. Unsupported kinds must end in
 * wmi::EWmiError instead of a value.
 */
#include "backends/com_variant.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/bstr.h"
#include "platform/unique_variant.h"

namespace tallix::platform {
namespace {

using wmi::Variant;
using wmi::VarType;

// A scalar VARIANT of type `vt` whose union starts with the bytes of `value`.
template <typename T>
UniqueVariant Scalar(VARTYPE vt, T value) {
  UniqueVariant v;
  VARIANT* raw = v.Out();
  raw->vt = vt;
  // The scalar members of the union share one address, so copying to llVal serves an int8_t, a
  // float or a pointer alike. T must be trivially copyable and no larger than eight bytes.
  std::memcpy(&raw->llVal, &value, sizeof value);
  return v;
}

TEST(ComVariant, Scalars) {
  struct Case {
    const char* name;
    UniqueVariant v;
    VarType type;
    int64_t integer;
    bool isUnsigned;
    // Zero where the kind has no integer width, as for booleans, empty and null.
    uint8_t bits;
  };
  // Two rows are less plain. UI8 holds 1 << 63, which read through the signed field is INT64_MIN,
  // so isUnsigned must tell them apart. VARIANT_TRUE is -1 in COM, yet the converted integer must
  // be 1.
  Case cases[] = {
      {"I1", Scalar<int8_t>(VT_I1, -5), VarType::Integer, -5, false, 8},
      {"UI1", Scalar<uint8_t>(VT_UI1, 250), VarType::Integer, 250, true, 8},
      {"I2", Scalar<int16_t>(VT_I2, -300), VarType::Integer, -300, false, 16},
      {"UI2", Scalar<uint16_t>(VT_UI2, 65535), VarType::Integer, 65535, true, 16},
      {"I4", Scalar<int32_t>(VT_I4, -70000), VarType::Integer, -70000, false, 32},
      {"INT", Scalar<int32_t>(VT_INT, 12), VarType::Integer, 12, false, 32},
      {"UI4", Scalar<uint32_t>(VT_UI4, 4000000000u), VarType::Integer, 4000000000ll, true, 32},
      {"UINT", Scalar<uint32_t>(VT_UINT, 7), VarType::Integer, 7, true, 32},
      {"I8", Scalar<int64_t>(VT_I8, -(1ll << 40)), VarType::Integer, -(1ll << 40), false, 64},
      {"UI8", Scalar<uint64_t>(VT_UI8, 1ull << 63), VarType::Integer, INT64_MIN, true, 64},
      {"BOOL true", Scalar<VARIANT_BOOL>(VT_BOOL, VARIANT_TRUE), VarType::Boolean, 1, false, 0},
      {"BOOL false", Scalar<VARIANT_BOOL>(VT_BOOL, VARIANT_FALSE), VarType::Boolean, 0, false, 0},
      {"EMPTY", UniqueVariant(), VarType::Empty, 0, false, 0},
      {"NULL", Scalar<int64_t>(VT_NULL, 0), VarType::Null, 0, false, 0},
  };
  for (const Case& c : cases) {
    const Variant v = FromComVariant(c.v.Get());
    EXPECT_EQ(v.type, c.type) << c.name;
    EXPECT_EQ(v.integer, c.integer) << c.name;
    EXPECT_EQ(v.isUnsigned, c.isUnsigned) << c.name;
    EXPECT_EQ(v.bits, c.bits) << c.name;
  }
  // Read as signed this would be -1; the unsigned field must give the full value. The temporary
  // UniqueVariant lives until the end of the whole expression, so Get() stays valid during the
  // conversion.
  EXPECT_EQ(FromComVariant(Scalar<uint64_t>(VT_UI8, UINT64_MAX).Get()).uinteger, UINT64_MAX);
}

TEST(ComVariant, RealsTextsDatesObjects) {
  const Variant r4 = FromComVariant(Scalar<float>(VT_R4, 1.5f).Get());
  EXPECT_EQ(r4.type, VarType::Real);
  EXPECT_EQ(r4.real, 1.5);
  EXPECT_EQ(r4.bits, 32);
  EXPECT_EQ(FromComVariant(Scalar<double>(VT_R8, -0.25).Get()).real, -0.25);
  CY cy;
  cy.int64 = 12345;  // 1.2345
  // CY is an integer scaled by 10,000: 12345 / 10000 = 1.2345. That has no exact binary form,
  // hence the tolerant comparison, while 1.5 and -0.25 above are exact.
  EXPECT_DOUBLE_EQ(FromComVariant(Scalar<CY>(VT_CY, cy).Get()).real, 1.2345);

  const Variant date = FromComVariant(Scalar<DATE>(VT_DATE, 45000.5).Get());
  EXPECT_EQ(date.type, VarType::Date);
  // The date stays a raw OLE day number, whole days with the time as a fraction: .5 is noon.
  EXPECT_EQ(date.real, 45000.5);

  UniqueVariant text;
  VARIANT* textRaw = text.Out();
  textRaw->vt = VT_BSTR;
  // By COM's rules the string now belongs to the VARIANT, so the test must not free it as well.
  textRaw->bstrVal = SysAllocString(L"Привет, WMI");
  const Variant s = FromComVariant(text.Get());
  EXPECT_EQ(s.type, VarType::String);
  EXPECT_EQ(s.text, "Привет, WMI");

  // A BSTR may hold a null character; the whole length is kept.
  UniqueVariant withNul;
  VARIANT* withNulRaw = withNul.Out();
  withNulRaw->vt = VT_BSTR;
  // The explicit length matters: SysAllocString would stop at the null and keep only "a". The
  // expected std::string is given its length for the same reason.
  withNulRaw->bstrVal = SysAllocStringLen(L"a\0b", 3);
  EXPECT_EQ(FromComVariant(withNul.Get()).text, std::string("a\0b", 3));

  UniqueVariant nullText;
  VARIANT* nullTextRaw = nullText.Out();
  nullTextRaw->vt = VT_BSTR;  // a null BSTR is an empty text
  nullTextRaw->bstrVal = nullptr;
  EXPECT_EQ(FromComVariant(nullText.Get()).text, "");

  UniqueVariant object;
  VARIANT* objectRaw = object.Out();
  objectRaw->vt = VT_UNKNOWN;
  // No object is needed, since the type tag alone must decide the result.
  objectRaw->punkVal = nullptr;
  EXPECT_EQ(FromComVariant(object.Get()).type, VarType::Object);
}

TEST(ComVariant, Arrays) {
  UniqueVariant strings;
  VARIANT* stringsRaw = strings.Out();
  {
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG i = 0;
    Bstr one("один"), two("two");
    // For VT_BSTR the call takes the BSTR itself, not its address, and stores a copy, so `one` and
    // `two` keep their own strings.
    ASSERT_EQ(SafeArrayPutElement(a, &i, one.Get()), S_OK);
    i = 1;
    ASSERT_EQ(SafeArrayPutElement(a, &i, two.Get()), S_OK);
    stringsRaw->vt = VT_ARRAY | VT_BSTR;
    stringsRaw->parray = a;
  }
  const Variant s = FromComVariant(strings.Get());
  ASSERT_EQ(s.type, VarType::Array);
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[0].text, "один");
  EXPECT_EQ(s.elements[1].text, "two");

  // A lower bound other than zero, and 16-bit elements.
  UniqueVariant words;
  VARIANT* wordsRaw = words.Out();
  {
    // Lower bound 5 and three elements: indexes 5, 6, 7 hold 500, 600, 700. The converted elements
    // count from zero again, so elements[2] is 700.
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI2, 5, 3);
    for (LONG i = 5; i < 8; ++i) {
      USHORT w = static_cast<USHORT>(i * 100);
      ASSERT_EQ(SafeArrayPutElement(a, &i, &w), S_OK);
    }
    wordsRaw->vt = VT_ARRAY | VT_UI2;
    wordsRaw->parray = a;
  }
  const Variant w = FromComVariant(words.Get());
  ASSERT_EQ(w.elements.size(), 3u);
  EXPECT_EQ(w.elements[0].integer, 500);
  EXPECT_EQ(w.elements[2].integer, 700);
  EXPECT_EQ(w.elements[2].bits, 16);

  // Variants inside an array are converted one by one.
  UniqueVariant mixed;
  VARIANT* mixedRaw = mixed.Out();
  {
    SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    VARIANT e;
    VariantInit(&e);
    e.vt = VT_I4;
    e.lVal = 9;
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(a, &i, &e), S_OK);
    // `e` can be reused without clearing: the array holds a copy, and neither a number nor a
    // boolean owns memory.
    e.vt = VT_BOOL;
    e.boolVal = VARIANT_TRUE;
    i = 1;
    ASSERT_EQ(SafeArrayPutElement(a, &i, &e), S_OK);
    mixedRaw->vt = VT_ARRAY | VT_VARIANT;
    mixedRaw->parray = a;
  }
  const Variant m = FromComVariant(mixed.Get());
  ASSERT_EQ(m.elements.size(), 2u);
  EXPECT_EQ(m.elements[0].integer, 9);
  EXPECT_EQ(m.elements[1].type, VarType::Boolean);

  UniqueVariant empty;
  VARIANT* emptyRaw = empty.Out();
  emptyRaw->vt = VT_ARRAY | VT_I4;
  // No elements must still give an Array, not an Empty.
  emptyRaw->parray = SafeArrayCreateVector(VT_I4, 0, 0);
  const Variant e = FromComVariant(empty.Get());
  EXPECT_EQ(e.type, VarType::Array);
  EXPECT_TRUE(e.elements.empty());
}

TEST(ComVariant, UnsupportedKindsThrow) {
  EXPECT_THROW(FromComVariant(Scalar<int32_t>(VT_ERROR, 0).Get()), wmi::EWmiError);
  // The pointer is valid, so the refusal comes from VT_BYREF and not from a bad address.
  LONG target = 5;
  EXPECT_THROW(FromComVariant(Scalar<LONG*>(VT_BYREF | VT_I4, &target).Get()), wmi::EWmiError);

  UniqueVariant twoDims;
  VARIANT* twoDimsRaw = twoDims.Out();
  // Each bound is {count, lower bound}, so this is 2 x 2. The tag is the same as for a plain array
  // of VT_I4; only the SAFEARRAY itself shows the second dimension.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  twoDimsRaw->vt = VT_ARRAY | VT_I4;
  twoDimsRaw->parray = SafeArrayCreate(VT_I4, 2, bounds);
  EXPECT_THROW(FromComVariant(twoDims.Get()), wmi::EWmiError);
}

}  // namespace
}  // namespace tallix::platform
