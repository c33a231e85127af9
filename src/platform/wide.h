#pragma once
// UTF-8 inside, UTF-16 at the Win32 edge (wchar_t is 16 bits wide on Windows).
#include <string>
#include <string_view>

namespace tallix::platform {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace tallix::platform
