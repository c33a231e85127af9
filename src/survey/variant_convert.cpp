/*
 * Turns a WMI variant into an integer, a real, a Boolean or text, or throws EVariantError naming
 * the source and target types. Each conversion switches on the variant's type; strings wanted as
 * numbers go through ParseInt32 or ParseReal. A type that gets no result leaves the switch and
 * reaches CannotConvert, so Null, objects and arrays are refused, while Empty gives zero, false or
 * empty text. The parsers report Ok, Junk or Overflow instead of throwing, since only their
 * callers hold the variant that the message describes.
 */
#include "survey/variant_convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tallix {

namespace {

using wmi::Variant;
using wmi::VarType;

// Being noreturn, this may stand as the last statement of a conversion with no return value after
// it.
[[noreturn]] void CannotConvert(const Variant& v, std::string_view target) {
  throw EVariantError(
      Format("Could not convert variant of type (%s) into type (%s)", {VarTypeName(v), target}));
}

[[noreturn]] void Overflow(const Variant& v, std::string_view target) {
  throw EVariantError(Format("Overflow while converting variant of type (%s) into type (%s)",
                             {VarTypeName(v), target}));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, so the user's locale has no influence on the match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Round half to even, as the platform's variant rounding does.
double RoundHalfEven(double x) {
  const double r = std::round(x);  // half away from zero
  // An exact half has just been rounded away from zero; if that gave an odd number, one step back
  // towards zero gives the even neighbour. So 2.5 becomes 3 and then 2, -2.5 becomes -3 and then
  // -2, while 3.5 becomes 4 and stays.
  if (std::fabs(x - std::trunc(x)) == 0.5 && std::fmod(r, 2.0) != 0)
    return r - std::copysign(1.0, x);
  return r;
}

// Junk is text that is not a number of the expected form; Overflow is a well-formed number too
// large for the target.
enum class Parse { Ok, Junk, Overflow };

// Decimal integer: optional sign, digits, blanks around.
Parse ParseInt32(std::string_view text, int32_t& out) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Blank text and a lone sign end here.
  if (s.empty()) return Parse::Junk;
  int64_t value = 0;
  bool overflow = false;
  for (char c : s) {
    if (c < '0' || c > '9') return Parse::Junk;
    // After an overflow the remaining characters are still checked, so that a long number with a
    // letter at its end is Junk, but no digit is added any more, which keeps value far inside 64
    // bits.
    if (!overflow) {
      value = value * 10 + (c - '0');
      // The sign is not applied yet, so the limit is 2147483648, one above the largest int32: with
      // a minus it is the smallest int32 and valid, without one the range check below refuses it.
      if (value > int64_t{1} << 31) overflow = true;
    }
  }
  if (negative) value = -value;
  if (overflow || value > std::numeric_limits<int32_t>::max() ||
      value < std::numeric_limits<int32_t>::min())
    return Parse::Overflow;
  out = static_cast<int32_t>(value);
  return Parse::Ok;
}

// The decimal exponent of the first significant digit of a canonical number text
// ("-12.5e3" gives 4); only its sign matters.
long DecimalMagnitude(std::string_view canonical) {
  const size_t e = canonical.find('e');
  long exp = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = canonical.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
      digits.remove_prefix(1);
    // The cap keeps an exponent of any length from overflowing long.
    for (char c : digits) exp = std::min(exp * 10 + (c - '0'), 100000L);
    if (negative) exp = -exp;
  }
  const std::string_view mantissa = canonical.substr(0, e);
  const size_t point = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, point);
  const size_t firstWhole = whole.find_first_of("123456789");
  if (firstWhole != std::string_view::npos)
    return static_cast<long>(whole.size() - firstWhole) - 1 + exp;
  const std::string_view frac =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  const size_t firstFrac = frac.find_first_of("123456789");
  // Zeros after the point lower the result: in "0.05" the first significant digit is at index 1 of
  // the fraction, which gives -1 - 1 = -2.
  return -static_cast<long>(firstFrac == std::string_view::npos ? 0 : firstFrac) - 1 + exp;
}

// A real number: optional sign, digits with one decimal separator (the user's or a
// point), an optional exponent, blanks around.
Parse ParseReal(std::string_view text, std::string_view separator, double& out) {
  std::string_view s = Trim(text);
  // The number is rewritten in the form from_chars reads: a point as the separator whatever the
  // locale, and no leading plus, which from_chars does not accept.
  std::string canonical;
  canonical.reserve(s.size());
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') canonical += '-';
    ++i;
  }
  // `point` is shared by both separators, so a second one of either kind stops the loop and the
  // text ends as Junk. With a comma as the user's separator, "1,5" becomes "1.5", but "1,234.5" is
  // refused.
  bool digits = false, point = false;
  while (i < s.size()) {
    if (s[i] >= '0' && s[i] <= '9') {
      canonical += s[i++];
      digits = true;
    } else if (!point && !separator.empty() && s.substr(i, separator.size()) == separator) {
      canonical += '.';
      i += separator.size();
      point = true;
    } else if (!point && s[i] == '.') {
      canonical += '.';
      ++i;
      point = true;
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough: "5." and ".5" pass, a lone "." does not.
  if (!digits) return Parse::Junk;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    canonical += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) canonical += s[i++];
    bool expDigits = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      canonical += s[i++];
      expDigits = true;
    }
    if (!expDigits) return Parse::Junk;
  }
  if (i != s.size()) return Parse::Junk;
  double value = 0;
  const auto res = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  // from_chars gives the same error for too large and too small and leaves value alone, so the
  // decimal magnitude decides: 1e-400 has -400 and becomes 0, 1e400 has 400 and is an overflow.
  if (res.ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is an overflow.
    out = 0;
    return DecimalMagnitude(canonical) < 0 ? Parse::Ok : Parse::Overflow;
  }
  if (res.ec != std::errc() || res.ptr != canonical.data() + canonical.size()) return Parse::Junk;
  out = value;
  return Parse::Ok;
}

int32_t RealToInt32(const Variant& v, double x) {
  // NaN would slip through the range check, where every comparison with it is false, and reach a
  // cast that is undefined for it.
  if (!std::isfinite(x)) Overflow(v, "Integer");
  // Rounding comes before the range check: 2147483647.4 still fits, while 2147483647.5 rounds to
  // 2147483648 and overflows.
  const double r = RoundHalfEven(x);
  if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
    Overflow(v, "Integer");
  return static_cast<int32_t>(r);
}

}  // namespace

std::string VarTypeName(const Variant& v) {
  switch (v.type) {
    case VarType::Empty:
      return "Empty";
    case VarType::Null:
      return "Null";
    case VarType::Integer:
      switch (v.bits) {
        case 8:
          return v.isUnsigned ? "Byte" : "ShortInt";
        case 16:
          return v.isUnsigned ? "Word" : "Smallint";
        case 32:
          return v.isUnsigned ? "LongWord" : "Integer";
        // Takes 64 bits and also 0, the width of a source that is not known.
        default:
          return v.isUnsigned ? "UInt64" : "Int64";
      }
    case VarType::Real:
      return v.bits == 32 ? "Single" : "Double";
    case VarType::Boolean:
      return "Boolean";
    case VarType::String:
      return "String";
    case VarType::Date:
      return "Date";
    case VarType::Object:
      return "Unknown";
    case VarType::Array:
      return "Array";
  }
  return "Unknown";
}

int32_t VarToInt32(const Variant& v) {
  switch (v.type) {
    case VarType::Empty:
      return 0;
    case VarType::Integer:
      // Unsigned values are read from uinteger, because Variant::UInt stores the same bits in
      // integer, where values from 2^63 up turn negative.
      if (v.isUnsigned) {
        if (v.uinteger > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
          Overflow(v, "Integer");
        return static_cast<int32_t>(v.uinteger);
      }
      if (v.integer > std::numeric_limits<int32_t>::max() ||
          v.integer < std::numeric_limits<int32_t>::min())
        Overflow(v, "Integer");
      return static_cast<int32_t>(v.integer);
    case VarType::Real:
    case VarType::Date:
      return RealToInt32(v, v.real);
    case VarType::Boolean:
      return v.integer != 0 ? -1 : 0;
    case VarType::String: {
      int32_t out = 0;
      // Only whole numbers are read here, so the text "1.5" is refused, although a Real of 1.5
      // would be rounded.
      switch (ParseInt32(v.text, out)) {
        case Parse::Ok:
          return out;
        case Parse::Overflow:
          // Overflow never returns, so control does not run on into the Junk case.
          Overflow(v, "Integer");
        case Parse::Junk:
          break;
      }
      break;
    }
    default:
      break;
  }
  CannotConvert(v, "Integer");
}

double VarToReal(const Variant& v, const LocaleFormats& formats) {
  switch (v.type) {
    case VarType::Empty:
      return 0;
    case VarType::Integer:
      // Integers beyond 2^53 may lose their lowest digits, as a double cannot hold them all.
      return v.isUnsigned ? static_cast<double>(v.uinteger) : static_cast<double>(v.integer);
    case VarType::Real:
    case VarType::Date:
      return v.real;
    case VarType::Boolean:
      return v.integer != 0 ? -1 : 0;
    case VarType::String: {
      double out = 0;
      switch (ParseReal(v.text, formats.decimalSeparator, out)) {
        case Parse::Ok:
          return out;
        case Parse::Overflow:
          Overflow(v, "Double");
        case Parse::Junk:
          break;
      }
      break;
    }
    default:
      break;
  }
  CannotConvert(v, "Double");
}

bool VarToBool(const Variant& v, const LocaleFormats& formats) {
  switch (v.type) {
    case VarType::Empty:
      return false;
    case VarType::Integer:
      return v.isUnsigned ? v.uinteger != 0 : v.integer != 0;
    case VarType::Real:
    case VarType::Date:
      return v.real != 0;
    case VarType::Boolean:
      return v.integer != 0;
    case VarType::String: {
      // The two words are tried before a number; numeric text goes by its value, so "0.0" is false
      // and "-1" is true.
      const std::string_view s = Trim(v.text);
      if (EqualsNoCase(s, "true")) return true;
      if (EqualsNoCase(s, "false")) return false;
      double out = 0;
      if (ParseReal(s, formats.decimalSeparator, out) != Parse::Junk) return out != 0;
      break;
    }
    default:
      break;
  }
  CannotConvert(v, "Boolean");
}

std::string VarToStr(const Variant& v, const LocaleFormats& formats) {
  switch (v.type) {
    case VarType::Empty:
      return {};
    case VarType::Integer:
      return v.isUnsigned ? std::to_string(v.uinteger) : std::to_string(v.integer);
    case VarType::Real:
      return FloatToStr(v.real, formats.decimalSeparator);
    case VarType::Boolean:
      return v.integer != 0 ? "True" : "False";
    case VarType::String:
      // The text is returned as it is, with any blanks around it, which the numeric conversions
      // would trim.
      return v.text;
    case VarType::Date:
      return DateTimeToStr(v.real, formats);
    default:
      break;
  }
  CannotConvert(v, "String");
}

}  // namespace tallix
