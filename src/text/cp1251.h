#pragma once
// Code page 1251, the code page of the catalogue, the profile files and the change hash.
#include <string>
#include <string_view>

namespace tallix {

// A character that code page 1251 lacks becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// The same, appended to `out`.
void AppendUtf8AsCp1251(std::string& out, std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view bytes);
// The byte of one code point, or -1 when code page 1251 has no such character.
int Cp1251Byte(char32_t cp);

}  // namespace tallix
