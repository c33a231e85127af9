#include "text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tallix {

namespace {

// Up to 18 significant digits as the platform's float conversion yields them, then
// rounded half up to `precision`: digits without leading zeros and the exponent of the
// first digit.
void DecimalDigits(double value, int precision, std::string& digits, int& exponent) {
  char buf[64];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 17);
  const std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));  // d.ddddde±xx
  const size_t e = sci.find('e');
  std::string all;
  for (char c : sci.substr(0, e))
    if (c != '.') all += c;
  exponent = std::stoi(std::string(sci.substr(e + 1)));
  digits = all.substr(0, static_cast<size_t>(precision));
  if (all[static_cast<size_t>(precision)] >= '5') {
    int k = precision - 1;
    while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
    if (k < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<size_t>(k)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

std::string FloatToStr(double value, std::string_view decimalSeparator) {
  constexpr int kPrecision = 15;
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";

  std::string digits;
  int exponent = 0;
  DecimalDigits(value, kPrecision, digits, exponent);

  std::string out = value < 0 ? "-" : "";
  const int n = static_cast<int>(digits.size());
  if (exponent >= kPrecision || exponent < -4) {
    out += digits[0];
    if (n > 1) {
      out += decimalSeparator;
      out.append(digits, 1);
    }
    out += 'E';
    if (exponent < 0) out += '-';
    out += std::to_string(std::abs(exponent));
  } else if (exponent < 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    const int whole = exponent + 1;
    if (n <= whole) {
      out += digits;
      out.append(static_cast<size_t>(whole - n), '0');
    } else {
      out.append(digits, 0, static_cast<size_t>(whole));
      out += decimalSeparator;
      out.append(digits, static_cast<size_t>(whole));
    }
  }
  return out;
}

// Fixed point with 18 decimals, rounded to 16 significant digits (the rest are zeros);
// values of 10^16 and above have no fixed form and are written with an exponent.
std::string ExtendedToText(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0.000000000000000000";
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15).ptr;
  const std::string_view sci(buf, end - buf);
  const size_t e = sci.find('e');
  int exponent = 0;
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  if (exponent >= 16) return std::string(sci);
  if (exponent < -3) {
    // Sixteen significant digits would need more than 18 decimals: round at the 18th.
    end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 18).ptr;
    return std::string(buf, end - buf);
  }
  std::string out;
  size_t i = 0;
  if (sci[0] == '-') {
    out += '-';
    i = 1;
  }
  std::string digits;
  for (; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  std::string frac;
  if (exponent >= 0) {
    out.append(digits, 0, exponent + 1);
    frac = digits.substr(exponent + 1);
  } else {
    out += '0';
    frac = std::string(-exponent - 1, '0') + digits;
  }
  frac.resize(18, '0');
  return out + "." + frac;
}

std::string ShortestRoundTripText(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  std::string s(buf, end - buf);
  // A number without "." or exponent would read back as an integer.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

}  // namespace tallix
