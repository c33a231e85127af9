#include "app/ui/check_box.h"

namespace tallix::ui {

void CheckBox::Create(HWND parent, int id, const std::string& caption, HFONT font, bool checked) {
  hwnd_ = CreateChild({parent, L"BUTTON", caption, WS_TABSTOP | BS_AUTOCHECKBOX, 0, id, font});
  SetChecked(checked);
}

bool CheckBox::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
  SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

HWND CreateGroupBox(HWND parent, int id, const std::string& caption, HFONT font) {
  return CreateChild({parent, L"BUTTON", caption, BS_GROUPBOX, 0, id, font});
}

}  // namespace tallix::ui
