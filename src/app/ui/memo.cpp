#include "app/ui/memo.h"

#include "app/ui/win_text.h"

namespace tallix::ui {

void Memo::Create(HWND parent, int id, const std::vector<std::string>& lines, HFONT font) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += "\r\n";
    text += lines[i];
  }
  // One line per line given (no word wrap). A read-only edit asks its parent for WM_CTLCOLORSTATIC,
  // which paints it button-face.
  hwnd_ = CreateChild(
      {parent, L"EDIT", text, ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, 0, id, font});
}

std::vector<std::string> Memo::Lines() const {
  std::vector<std::string> lines;
  const int count = static_cast<int>(SendMessageW(hwnd_, EM_GETLINECOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t buffer[512];
    buffer[0] = static_cast<wchar_t>(std::size(buffer) - 1);
    const LRESULT n = SendMessageW(hwnd_, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer));
    lines.push_back(platform::Narrow(std::wstring_view(buffer, static_cast<size_t>(n))));
  }
  return lines;
}

}  // namespace tallix::ui
