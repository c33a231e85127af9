/*
 * Converts between UTF-8 and UTF-16 and tests text for pure ASCII. The one-shot converters reserve
 * room and call the appending ones, which resize the output and write through a raw pointer, so
 * the room computed must cover everything written. Decoding goes through NextCodePoint, whose slow
 * half is here and moves the position forward on every path, which is what ends the loops.
 */
#include "text/utf.h"

#include <cstdint>
#include <cstring>

namespace tallix {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

char32_t NextCodePointSlowly(std::string_view s, size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // Smallest value that needs this length; it rejects overlong forms such as C0 80, which decodes
  // to 0, below 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // The remaining count includes the lead byte, so it must exceed the number of continuation
  // bytes. Every failure skips one byte only: E2 41 gives U+FFFD and then the letter A.
  if (s.size() - pos <= static_cast<size_t>(extra)) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += extra + 1;
  return cp;
}

// Does not check cp; the caller must pass a valid code point.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  char b[4];
  size_t n;
  if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | (cp >> 6));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (cp >> 12));
    b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (cp >> 18));
    b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    n = 4;
  }
  // The last byte is built alike for all longer forms: U+20AC becomes E2 82 AC.
  b[n - 1] = static_cast<char>(0x80 | (cp & 0x3F));
  out.append(b, n);
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  AppendUtf8AsUtf16(out, s);
  return out;
}

void AppendUtf8AsUtf16(std::u16string& out, std::string_view s) {
  // No more units than bytes: room for as many, then cut to what was written.
  const size_t from = out.size();
  out.resize(from + s.size());
  char16_t* p = out.data() + from;
  size_t pos = 0;
  while (pos < s.size()) {
    const char32_t cp = NextCodePoint(s, pos);
    // U+1F600 less 0x10000 is 0xF600, giving the pair D83D DE00.
    if (cp >= 0x10000) {
      *p++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      *p++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *p++ = static_cast<char16_t>(cp);
    }
  }
  // The length is taken from the start of out, so the earlier text is kept.
  out.resize(static_cast<size_t>(p - out.data()));
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  AppendUtf16AsUtf8(out, s);
  return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view s) {
  const auto pairAt = [&s](size_t i) {
    return s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
           s[i + 1] <= 0xDFFF;
  };
  // Measured first, then written in place. A lone surrogate is U+FFFD, three bytes.
  size_t bytes = 0;
  // This loop must class every unit as the writing loop does; a smaller count would let p run past
  // the string.
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u < 0x80) {
      bytes += 1;
    } else if (u < 0x800) {
      bytes += 2;
    } else if (pairAt(i)) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  const size_t from = out.size();
  out.resize(from + bytes);
  char* p = out.data() + from;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp < 0x80) {
      *p++ = static_cast<char>(cp);
      continue;
    }
    if (cp < 0x800) {
      *p++ = static_cast<char>(0xC0 | (cp >> 6));
      *p++ = static_cast<char>(0x80 | (cp & 0x3F));
      continue;
    }
    if (pairAt(i)) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
      *p++ = static_cast<char>(0xF0 | (cp >> 18));
      *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    } else {
      // Only a surrogate without its partner can match here, as pairs were taken above.
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = kReplacement;
      *p++ = static_cast<char>(0xE0 | (cp >> 12));
    }
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsAscii(std::string_view text) {
  // Eight bytes at a time: texts of megabytes are checked piece by piece.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t seen = 0;
  for (; n >= 32; p += 32, n -= 32) {
    uint64_t w[4];
    // The copy allows any alignment of the text.
    std::memcpy(w, p, sizeof w);
    seen |= w[0] | w[1] | w[2] | w[3];
    if (seen & kHighBits) return false;
  }
  // At most 31 bytes are left, so their bits are tested once at the end.
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    seen |= w;
  }
  for (; n > 0; ++p, --n) seen |= static_cast<unsigned char>(*p);
  return (seen & kHighBits) == 0;
}

}  // namespace tallix
