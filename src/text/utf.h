#pragma once
// UTF-8 inside, UTF-16 at the edges (Win32, COM, the store's type-12 strings).
// Malformed UTF-8 never fails: each bad byte becomes U+FFFD, so outside input cannot
// stop a conversion half-way.
#include <string>
#include <string_view>

namespace tallix {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Utf16ToUtf8(utf16) appended to `out`.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16);
bool IsAscii(std::string_view text);
// Decodes one code point at `pos` and advances it; U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view utf8, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace tallix
