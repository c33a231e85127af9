#include "store/binary.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "files/file_errors.h"
#include "text/cp1251.h"
#include "text/utf.h"

namespace tallix::store {

void ThrowReadError() { throw EReadError("Stream read error"); }
void ThrowInvalidPropertyValue() { throw EReadError("Invalid property value"); }

void StreamWindow::Bring(size_t pos, size_t n) {
  // Readers only go forward from what was kept; what lies before it goes.
  if (pos < kept_ || pos < origin_) ThrowReadError();
  buffer_.erase(0, kept_ - origin_);
  origin_ = kept_;
  // At least a piece at a time, so that reading many small values costs few fills.
  const size_t want =
      std::min<uint64_t>(size_, std::max(pos + n, origin_ + buffer_.size() + piece_));
  const size_t have = buffer_.size();
  buffer_.resize(want - origin_);
  size_t got = have;
  while (got < buffer_.size()) {
    const size_t more = fill_(buffer_.data() + got, buffer_.size() - got);
    if (more == 0) break;
    got += more;
  }
  buffer_.resize(got);
  if (pos + n > origin_ + got) ThrowReadError();
}

void ByteReader::ThrowReadError() { store::ThrowReadError(); }

uint64_t ByteReader::Le(int n) {
  const std::string_view b = Bytes(static_cast<size_t>(n));
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[i]);
  return v;
}

void ByteWriter::ShortString(std::string_view s) {
  if (s.size() > 255) throw EWriteError("Stream write error");
  U8(static_cast<uint8_t>(s.size()));
  Bytes(s);
}

void WriteClassName(ByteWriter& w, std::string_view name) {
  if (name.size() >= kFlagsMark) w.U8(kFlagsMark);
  w.ShortString(name);
}

void SkipObjectFlags(ByteReader& r) {
  constexpr uint8_t kChildPosition = 0x02;
  if ((r.Peek() & kFlagsMark) != kFlagsMark) return;
  if (r.U8() & kChildPosition) {
    int64_t position;
    if (!ReadIntegerPayload(r, static_cast<ValueType>(r.U8()), position))
      ThrowInvalidPropertyValue();
  }
}

void WriteInteger(ByteWriter& w, int64_t v) {
  if (v >= -128 && v <= 127) {
    w.Type(ValueType::Int8);
    w.Le(static_cast<uint64_t>(v), 1);
  } else if (v >= -32768 && v <= 32767) {
    w.Type(ValueType::Int16);
    w.Le(static_cast<uint64_t>(v), 2);
  } else if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
    w.Type(ValueType::Int32);
    w.Le(static_cast<uint64_t>(v), 4);
  } else {
    w.Type(ValueType::Int64);
    w.Le(static_cast<uint64_t>(v), 8);
  }
}

bool ReadIntegerPayload(ByteReader& r, ValueType t, int64_t& v) {
  switch (t) {
    case ValueType::Int8:
      v = r.I8();
      return true;
    case ValueType::Int16:
      v = r.I16();
      return true;
    case ValueType::Int32:
      v = r.I32();
      return true;
    case ValueType::Int64:
      v = r.I64();
      return true;
    default:
      return false;
  }
}

namespace {

void WriteAnsi(ByteWriter& w, std::string_view ascii) {
  if (ascii.size() <= 255) {
    w.Type(ValueType::String);
    w.U8(static_cast<uint8_t>(ascii.size()));
  } else {
    w.Type(ValueType::LString);
    w.Le(ascii.size(), 4);
  }
  w.Bytes(ascii);
}

void WriteUtf8(ByteWriter& w, std::string_view utf8) {
  w.Type(ValueType::Utf8String);
  w.Le(utf8.size(), 4);
  w.Bytes(utf8);
}

// Shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      // Runs of plain characters eight at a time.
      while (s.size() - i >= 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
      }
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() &&
        (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      i += 2;  // two bytes, as Cyrillic letters are
      continue;
    }
    int n;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      n = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (s.size() - i <= static_cast<size_t>(n)) return false;
    for (int k = 1; k <= n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
    }
    i += n + 1;
  }
  return true;
}

// Well-formed UTF-8 of any text: a malformed byte becomes U+FFFD.
std::string CleanUtf8(std::string_view text) {
  return IsWellFormedUtf8(text) ? std::string(text) : Utf16ToUtf8(Utf8ToUtf16(text));
}

std::string_view LongPayload(ByteReader& r) { return r.Bytes(r.U32()); }

std::u16string Utf16Payload(ByteReader& r) {
  std::u16string units;
  ReadStringUnits(r, ValueType::WString, units);
  return units;
}

// The UTF-16 length of well-formed UTF-8: a unit for each character, two beyond U+FFFF.
size_t Utf16Length(std::string_view wellFormed) {
  size_t units = 0;
  for (const char c : wellFormed) {
    const auto b = static_cast<unsigned char>(c);
    units += (b & 0xC0) != 0x80;
    units += b >= 0xF0;
  }
  return units;
}

}  // namespace

void WritePropertyString(ByteWriter& w, std::string_view utf8) {
  if (!utf8.empty() && IsAscii(utf8)) return WriteAnsi(w, utf8);
  // Text of the tree is well-formed as a rule: its form is chosen from its lengths alone.
  if (IsWellFormedUtf8(utf8) && utf8.size() < 2 * Utf16Length(utf8)) return WriteUtf8(w, utf8);
  const std::u16string units = Utf8ToUtf16(utf8);
  const std::string clean = Utf16ToUtf8(units);
  if (clean.size() < 2 * units.size()) return WriteUtf8(w, clean);
  // Mostly Cyrillic (two UTF-8 bytes a letter) or wider: UTF-16 is no longer.
  w.Type(ValueType::WString);
  w.Le(units.size(), 4);
  for (char16_t u : units) w.Le(u, 2);
}

void WritePropertyUnits(ByteWriter& w, std::u16string_view units) {
  bool plain = true;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u < 0x80) continue;
    plain = false;
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        ++i;
      else  // a lone surrogate becomes U+FFFD: the UTF-8 form decides
        return WritePropertyString(w, Utf16ToUtf8(units));
    }
  }
  // Written in place, without a converted copy: most strings of a text are property values.
  std::string& out = w.Out();
  if (plain && !units.empty()) {
    if (units.size() <= 255) {
      w.Type(ValueType::String);
      w.U8(static_cast<uint8_t>(units.size()));
    } else {
      w.Type(ValueType::LString);
      w.Le(units.size(), 4);
    }
    const size_t from = out.size();
    out.resize(from + units.size());
    for (size_t i = 0; i < units.size(); ++i) out[from + i] = static_cast<char>(units[i]);
    return;
  }
  // The units are what the UTF-8 form would give back, so the choice is the same.
  const size_t start = out.size();
  w.Type(ValueType::Utf8String);
  w.Le(0, 4);
  const size_t from = out.size();
  AppendUtf16AsUtf8(out, units);
  const size_t bytes = out.size() - from;
  if (bytes < 2 * units.size()) {
    for (int i = 0; i < 4; ++i) out[from - 4 + i] = static_cast<char>(bytes >> (8 * i));
    return;
  }
  out.resize(start);
  w.Type(ValueType::WString);
  w.Le(units.size(), 4);
  for (char16_t u : units) w.Le(u, 2);
}

void WriteLineString(ByteWriter& w, std::string_view utf8) {
  if (IsAscii(utf8)) return WriteAnsi(w, utf8);
  if (IsWellFormedUtf8(utf8)) return WriteUtf8(w, utf8);
  WriteUtf8(w, CleanUtf8(utf8));
}

bool IsStringType(ValueType t) {
  return t == ValueType::String || t == ValueType::LString || t == ValueType::WString ||
         t == ValueType::Utf8String;
}

std::string ReadStringPayload(ByteReader& r, ValueType t) {
  switch (t) {
    case ValueType::String:
    case ValueType::LString: {
      const std::string_view b = t == ValueType::String ? r.ShortString() : LongPayload(r);
      return IsAscii(b) ? std::string(b) : Cp1251ToUtf8(b);
    }
    case ValueType::WString:
      return Utf16ToUtf8(Utf16Payload(r));
    case ValueType::Utf8String:
      return CleanUtf8(LongPayload(r));
    default:
      ThrowInvalidPropertyValue();
  }
}

std::string_view StringPayloadView(ByteReader& r, ValueType t, std::string& scratch) {
  switch (t) {
    case ValueType::String:
    case ValueType::LString: {
      const std::string_view b = t == ValueType::String ? r.ShortString() : LongPayload(r);
      if (IsAscii(b)) return b;
      scratch = Cp1251ToUtf8(b);
      return scratch;
    }
    case ValueType::Utf8String: {
      const std::string_view b = LongPayload(r);
      if (IsWellFormedUtf8(b)) return b;
      scratch = Utf16ToUtf8(Utf8ToUtf16(b));
      return scratch;
    }
    default:
      scratch = ReadStringPayload(r, t);
      return scratch;
  }
}

bool SkipStringPayload(ByteReader& r, ValueType t, size_t& bytes) {
  size_t length = 0, unit = 1;
  switch (t) {
    case ValueType::String:
      if (r.Remaining() < 1 || r.Remaining() - 1 < r.Peek()) return false;
      bytes += r.ShortString().size();
      return true;
    case ValueType::WString:
      unit = 2;
      [[fallthrough]];
    case ValueType::LString:
    case ValueType::Utf8String: {
      if (r.Remaining() < 4) return false;
      ByteReader probe = r;
      length = probe.U32();
      if (length > probe.Remaining() / unit) return false;
      probe.Bytes(length * unit);
      r = probe;
      bytes += length * unit;
      return true;
    }
    default:
      return false;
  }
}

std::u16string ReadStringUnits(ByteReader& r, ValueType t) {
  std::u16string units;
  ReadStringUnits(r, t, units);
  return units;
}

void ReadStringUnits(ByteReader& r, ValueType t, std::u16string& units) {
  units.clear();
  switch (t) {
    case ValueType::String:
    case ValueType::LString: {
      const std::string_view b = t == ValueType::String ? r.ShortString() : LongPayload(r);
      units.resize(b.size());
      for (size_t i = 0; i < b.size(); ++i) units[i] = static_cast<uint8_t>(b[i]);
      return;
    }
    case ValueType::WString: {
      const uint32_t count = r.U32();
      if (count > r.Remaining() / 2) ThrowReadError();
      const std::string_view b = r.Bytes(size_t{count} * 2);
      units.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>(static_cast<uint8_t>(b[2 * i]) |
                                         static_cast<uint8_t>(b[2 * i + 1]) << 8);
      return;
    }
    case ValueType::Utf8String:
      AppendUtf8AsUtf16(units, LongPayload(r));
      return;
    default:
      ThrowInvalidPropertyValue();
  }
}

std::array<uint8_t, 10> DoubleToExtended(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  const bool negative = bits >> 63;
  const int e = static_cast<int>(bits >> 52 & 0x7FF);
  const uint64_t f = bits & ((uint64_t{1} << 52) - 1);
  uint64_t mantissa = 0;
  int exponent = 0;
  if (e == 0x7FF) {  // infinity or NaN, payload kept
    exponent = 0x7FFF;
    mantissa = uint64_t{1} << 63 | f << 11;
  } else if (e != 0) {
    exponent = e - 1023 + 16383;
    mantissa = uint64_t{1} << 63 | f << 11;
  } else if (f != 0) {  // subnormal double: normalised, the extended range holds it
    const int shift = std::countl_zero(f);
    mantissa = f << shift;
    exponent = 16383 + 63 - 1074 - shift;
  }
  std::array<uint8_t, 10> out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(mantissa >> (8 * i));
  const unsigned se = static_cast<unsigned>(exponent) | (negative ? 0x8000u : 0u);
  out[8] = static_cast<uint8_t>(se);
  out[9] = static_cast<uint8_t>(se >> 8);
  return out;
}

double ExtendedToDouble(const uint8_t* b) {
  uint64_t mantissa = 0;
  for (int i = 7; i >= 0; --i) mantissa = mantissa << 8 | b[i];
  const unsigned se = b[8] | static_cast<unsigned>(b[9]) << 8;
  const bool negative = se & 0x8000;
  const int exponent = static_cast<int>(se & 0x7FFF);
  double v;
  if (exponent == 0x7FFF) {
    v = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::quiet_NaN();
  } else {
    // value = mantissa * 2^(exponent - 16383 - 63); denormals use exponent 1. The one
    // rounding is that of the 64-bit significand to 53 bits; ldexp saturates to 0 or inf.
    v = std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
  }
  return negative ? -v : v;
}

}  // namespace tallix::store
