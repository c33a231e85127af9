#include "app/ui/combo_box.h"

#include "app/ui/win_text.h"

namespace tallix::ui {

void ComboBox::Create(HWND parent, int id, HFONT font) {
  hwnd_ = CreateChild({parent, L"COMBOBOX", std::string(),
                       WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, id, font});
}

void ComboBox::Clear() { SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0); }

void ComboBox::Add(const std::string& text, intptr_t data) {
  const LRESULT i =
      SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(platform::Wide(text).c_str()));
  if (i >= 0) SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(i), data);
}

int ComboBox::Count() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); }

int ComboBox::Selected() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)); }

void ComboBox::Select(int index) {
  SendMessageW(hwnd_, CB_SETCURSEL, index >= 0 && index < Count() ? index : -1, 0);
}

intptr_t ComboBox::Data(int index) const {
  return static_cast<intptr_t>(SendMessageW(hwnd_, CB_GETITEMDATA, index, 0));
}

std::string ComboBox::Text(int index) const {
  const LRESULT n = SendMessageW(hwnd_, CB_GETLBTEXTLEN, index, 0);
  if (n <= 0) return {};
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(hwnd_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return platform::Narrow(text);
}

}  // namespace tallix::ui
