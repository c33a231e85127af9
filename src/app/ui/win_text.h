#pragma once
// Window texts as UTF-8.
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/wide.h"

namespace tallix::ui {

// Window text as UTF-8, and back.
std::string GetText(HWND hwnd);
void SetText(HWND hwnd, std::string_view utf8);

}  // namespace tallix::ui
