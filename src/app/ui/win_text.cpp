#include "app/ui/win_text.h"

#include <vector>

namespace tallix::ui {

std::string GetText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
  const int got = GetWindowTextW(hwnd, buffer.data(), length + 1);
  return platform::Narrow(std::wstring_view(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0));
}

void SetText(HWND hwnd, std::string_view utf8) {
  SetWindowTextW(hwnd, platform::Wide(utf8).c_str());
}

}  // namespace tallix::ui
