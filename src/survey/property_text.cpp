#include "survey/property_text.h"

#include "survey/variant_convert.h"

namespace tallix {

namespace {

using wmi::Variant;
using wmi::VarType;

enum class Rule { Integer, Real, Text, Boolean, Object, DateTime, Char16, None };

Rule RuleOf(int32_t cimType) {
  switch (cimType) {
    case wmi::kCimSInt8:
    case wmi::kCimUInt8:
    case wmi::kCimSInt16:
    case wmi::kCimUInt16:
    case wmi::kCimSInt32:
    case wmi::kCimUInt32:
    case wmi::kCimSInt64:
      return Rule::Integer;
    case wmi::kCimReal32:
    case wmi::kCimReal64:
      return Rule::Real;
    case wmi::kCimString:
    case wmi::kCimUInt64:
      return Rule::Text;
    case wmi::kCimBoolean:
      return Rule::Boolean;
    case wmi::kCimObject:
      return Rule::Object;
    case wmi::kCimDateTime:
      return Rule::DateTime;
    case wmi::kCimChar16:
      return Rule::Char16;
    default:
      return Rule::None;
  }
}

// Each element after a blank, so the text begins with one.
template <typename ElementText>
std::string JoinArray(const Variant& array, ElementText elementText) {
  if (array.elements.empty()) return std::string(kEmptyMarker);
  std::string out;
  for (const Variant& e : array.elements) {
    out += ' ';
    out += elementText(e);
  }
  return out;
}

}  // namespace

std::string PropertyText(const Variant& value, int32_t cimType, const LocaleFormats& formats) {
  if (value.type == VarType::Null) return std::string(kEmptyMarker);
  const bool array = value.type == VarType::Array;
  switch (RuleOf(cimType)) {
    case Rule::Integer: {
      auto text = [](const Variant& v) { return std::to_string(VarToInt32(v)); };
      return array ? JoinArray(value, text) : text(value);
    }
    case Rule::Real:
      return FloatToStr(VarToReal(value, formats), formats.decimalSeparator);
    case Rule::Text: {
      auto text = [&formats](const Variant& v) { return VarToStr(v, formats); };
      return array ? JoinArray(value, text) : text(value);
    }
    case Rule::Boolean:
      return VarToBool(value, formats) ? "True" : "False";
    case Rule::Object:
      return "CIM Object";
    case Rule::DateTime:
      return VarToStr(value, formats);
    case Rule::Char16:
      return "16-bit char";
    case Rule::None:
      break;
  }
  return std::string(kEmptyMarker);
}

std::string PropertyText(const wmi::Property& property, const LocaleFormats& formats) {
  const Variant value = property.Value();
  if (value.type == VarType::Null) return std::string(kEmptyMarker);
  return PropertyText(value, property.CIMType(), formats);
}

}  // namespace tallix
