#include "app/ui/tab_control.h"

#include <commctrl.h>

#include "app/ui/win_text.h"

namespace tallix::ui {

void TabControl::Create(HWND parent, int id, HFONT font) {
  hwnd_ = CreateChild({parent, WC_TABCONTROLW, std::string(),
                       TCS_BUTTONS | TCS_MULTILINE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, id, font});
}

void TabControl::SetPadding(int horizontal, int vertical) {
  SendMessageW(hwnd_, TCM_SETPADDING, 0, MAKELPARAM(horizontal, vertical));
}

void TabControl::AddPage(const std::string& caption, HWND page) {
  std::wstring text = platform::Wide(caption);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  SendMessageW(hwnd_, TCM_INSERTITEMW, pages_.size(), reinterpret_cast<LPARAM>(&item));
  pages_.push_back(page);
  ShowSelectedPage();
}

std::string TabControl::Caption(int index) const {
  wchar_t buffer[256] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(std::size(buffer));
  SendMessageW(hwnd_, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item));
  return platform::Narrow(buffer);
}

int TabControl::Selected() const {
  return static_cast<int>(SendMessageW(hwnd_, TCM_GETCURSEL, 0, 0));
}

void TabControl::Select(int index) {
  SendMessageW(hwnd_, TCM_SETCURSEL, index, 0);
  ShowSelectedPage();
}

void TabControl::ShowSelectedPage() {
  const int selected = Selected();
  for (int i = 0; i < Count(); ++i) ShowWindow(pages_[i], i == selected ? SW_SHOW : SW_HIDE);
}

void TabControl::Place(const RECT& area) {
  SetWindowPos(hwnd_, HWND_BOTTOM, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_NOACTIVATE);
  RECT display = area;
  SendMessageW(hwnd_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  for (HWND page : pages_)
    SetWindowPos(page, HWND_TOP, display.left, display.top, display.right - display.left,
                 display.bottom - display.top, SWP_NOACTIVATE);
}

}  // namespace tallix::ui
