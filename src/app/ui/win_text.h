#pragma once
// UTF-8 inside, UTF-16 at the Win32 edge (wchar_t is 16-bit on Windows).
#include <windows.h>

#include <string>
#include <string_view>

namespace tallix::ui {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// Window text as UTF-8, and back.
std::string GetText(HWND hwnd);
void SetText(HWND hwnd, std::string_view utf8);

}  // namespace tallix::ui
