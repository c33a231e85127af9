#pragma once
// UTF-8 inside, UTF-16 at the edges (Win32, COM, the store's type-12 strings).
// Malformed UTF-8 never fails: each bad byte becomes U+FFFD, so outside input cannot
// stop a conversion half-way.
#include <string>
#include <string_view>

namespace tallix {

std::u16string Utf8ToUtf16(std::string_view utf8);
// Utf8ToUtf16(utf8) appended to `out`.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Utf16ToUtf8(utf16) appended to `out`.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16);
bool IsAscii(std::string_view text);
// Decodes one code point at `pos` and advances it; U+FFFD for a malformed sequence.
char32_t NextCodePointSlowly(std::string_view utf8, size_t& pos);
inline char32_t NextCodePoint(std::string_view utf8, size_t& pos) {
  // ASCII and the two-byte letters (Cyrillic among them) here, the rest out of line.
  const auto b0 = static_cast<unsigned char>(utf8[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < utf8.size()) {
    const auto b1 = static_cast<unsigned char>(utf8[pos + 1]);
    if ((b1 & 0xC0) == 0x80) {
      pos += 2;
      return (static_cast<char32_t>(b0 & 0x1F) << 6) | (b1 & 0x3F);
    }
  }
  return NextCodePointSlowly(utf8, pos);
}
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace tallix
