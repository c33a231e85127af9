#pragma once
// UTF-8 inside, UTF-16 at the Win32 edge (wchar_t is 16 bits wide on Windows).
#include <string>
#include <string_view>

#include "text/utf.h"

namespace tallix::controls_internal {

inline std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string Narrow(std::wstring_view wide) {
  return Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace tallix::controls_internal
