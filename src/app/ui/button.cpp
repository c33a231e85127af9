#include "app/ui/button.h"

#include "app/ui/win_text.h"

namespace tallix::ui {

void Button::Create(HWND parent, int id, const std::string& caption, HFONT font) {
  hwnd_ = CreateChild({parent, L"BUTTON", caption, WS_TABSTOP | BS_PUSHBUTTON, 0, id, font});
}

void Button::SetCaption(const std::string& caption) { SetText(hwnd_, caption); }
std::string Button::Caption() const { return GetText(hwnd_); }

}  // namespace tallix::ui
