#include "backends/com_variant.h"

#include <cstdio>

#include "platform/bstr.h"
#include "platform/safe_array_access.h"

namespace tallix::platform {

namespace {

using wmi::Variant;

Variant Signed(int64_t v, uint8_t bits) {
  Variant x = Variant::Int(v);
  x.bits = bits;
  return x;
}

Variant Unsigned(uint64_t v, uint8_t bits) {
  Variant x = Variant::UInt(v);
  x.bits = bits;
  return x;
}

[[noreturn]] void Unsupported(VARTYPE vt) {
  char text[64];
  std::snprintf(text, sizeof text, "неподдерживаемый тип значения 0x%04X",
                static_cast<unsigned>(vt));
  throw wmi::EWmiError(text);
}

// One value of type `vt` stored at `p` (a VARIANT's union or an array element).
Variant FromData(VARTYPE vt, const void* p) {
  switch (vt) {
    case VT_EMPTY:
      return Variant();
    case VT_NULL:
      return Variant::Null();
    case VT_I1:
      return Signed(*static_cast<const int8_t*>(p), 8);
    case VT_UI1:
      return Unsigned(*static_cast<const uint8_t*>(p), 8);
    case VT_I2:
      return Signed(*static_cast<const int16_t*>(p), 16);
    case VT_UI2:
      return Unsigned(*static_cast<const uint16_t*>(p), 16);
    case VT_I4:
    case VT_INT:
      return Signed(*static_cast<const int32_t*>(p), 32);
    case VT_UI4:
    case VT_UINT:
      return Unsigned(*static_cast<const uint32_t*>(p), 32);
    case VT_I8:
      return Signed(*static_cast<const int64_t*>(p), 64);
    case VT_UI8:
      return Unsigned(*static_cast<const uint64_t*>(p), 64);
    case VT_R4: {
      Variant x = Variant::Real(*static_cast<const float*>(p));
      x.bits = 32;
      return x;
    }
    case VT_R8:
      return Variant::Real(*static_cast<const double*>(p));
    case VT_CY:
      return Variant::Real(static_cast<double>(static_cast<const CY*>(p)->int64) / 10000.0);
    case VT_DECIMAL: {
      DECIMAL copy = *static_cast<const DECIMAL*>(p);
      double d = 0;
      if (FAILED(VarR8FromDec(&copy, &d))) Unsupported(vt);
      return Variant::Real(d);
    }
    case VT_BOOL:
      return Variant::Bool(*static_cast<const VARIANT_BOOL*>(p) != VARIANT_FALSE);
    case VT_BSTR:
      return Variant::Str(Bstr::ToUtf8(*static_cast<const BSTR*>(p)));
    case VT_DATE:
      return Variant::Date(*static_cast<const DATE*>(p));
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return Variant::Of(wmi::VarType::Object);
    case VT_VARIANT:
      return FromComVariant(*static_cast<const VARIANT*>(p));
    default:
      Unsupported(vt);
  }
}

size_t ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      Unsupported(static_cast<VARTYPE>(VT_ARRAY | vt));
  }
}

Variant FromArray(VARTYPE elementType, SAFEARRAY* array) {
  if (!array) return Variant::Arr({});
  const UINT dims = SafeArrayGetDim(array);
  if (dims != 1) throw wmi::EWmiError("массивы больше чем одного измерения не поддерживаются");
  LONG lower = 0, upper = -1;
  CheckHr(SafeArrayGetLBound(array, 1, &lower), "SafeArrayGetLBound");
  CheckHr(SafeArrayGetUBound(array, 1, &upper), "SafeArrayGetUBound");
  std::vector<Variant> elements;
  if (upper < lower) return Variant::Arr({});
  const size_t count = static_cast<size_t>(static_cast<int64_t>(upper) - lower + 1);
  const size_t size = SafeArrayGetElemsize(array);
  if (size != ElementSize(elementType)) throw wmi::EWmiError("неправильный массив");
  SafeArrayAccess access(array);
  const auto* data = static_cast<const unsigned char*>(access.Data());
  elements.reserve(count);
  for (size_t i = 0; i < count; ++i) elements.push_back(FromData(elementType, data + i * size));
  return Variant::Arr(std::move(elements));
}

}  // namespace

Variant FromComVariant(const VARIANT& value) {
  const VARTYPE vt = value.vt;
  if (vt & VT_BYREF) Unsupported(vt);
  if (vt & VT_ARRAY) {
    return FromArray(vt & VT_TYPEMASK, value.parray);
  }
  // A DECIMAL fills the whole VARIANT.
  if (vt == VT_DECIMAL) return FromData(vt, &value.decVal);
  // The scalar members of the union all start at its first byte.
  return FromData(vt, &value.llVal);
}

}  // namespace tallix::platform
