#include "app/ui/tooltip.h"

#include <commctrl.h>

#include "app/ui/win_text.h"
#include "base/error.h"

namespace tallix::ui {

void Tooltip::Create(HWND owner, HFONT font) {
  owner_ = owner;
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) throw Exception("Cannot create the hint window");
  if (font) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void Tooltip::Add(HWND control, const std::string& hint) {
  std::wstring text = platform::Wide(hint);
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = owner_;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = text.data();
  SendMessageW(hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

std::string Tooltip::HintOf(HWND control) const {
  wchar_t buffer[512] = {};
  TTTOOLINFOW info{};
  info.cbSize = sizeof(info);
  info.hwnd = owner_;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = buffer;
  // TTM_GETTEXTW reads at most 80 characters unless given the buffer's size in wParam.
  SendMessageW(hwnd_, TTM_GETTEXTW, std::size(buffer), reinterpret_cast<LPARAM>(&info));
  return platform::Narrow(buffer);
}

}  // namespace tallix::ui
