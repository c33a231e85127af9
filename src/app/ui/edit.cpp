#include "app/ui/edit.h"

#include <commctrl.h>

#include "app/ui/win_text.h"

namespace tallix::ui {

void Edit::Create(const Args& args) {
  const DWORD style = WS_TABSTOP | ES_AUTOHSCROLL | (args.password ? ES_PASSWORD : 0);
  hwnd_ =
      CreateChild({args.parent, L"EDIT", args.text, style, WS_EX_CLIENTEDGE, args.id, args.font});
  // Common controls 6 would show bullets; the password is shown as '*'.
  if (args.password) SendMessageW(hwnd_, EM_SETPASSWORDCHAR, L'*', 0);
  SetWindowSubclass(hwnd_, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

std::string Edit::Text() const { return GetText(hwnd_); }
void Edit::SetText(const std::string& text) { ui::SetText(hwnd_, text); }
void Edit::SetReadOnly(bool readOnly) { SendMessageW(hwnd_, EM_SETREADONLY, readOnly, 0); }

LRESULT CALLBACK Edit::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                            DWORD_PTR data) {
  Edit* self = reinterpret_cast<Edit*>(data);
  switch (msg) {
    case WM_CHAR:
      if (self->onChar && !self->onChar(static_cast<wchar_t>(wp))) return 0;
      break;
    case WM_KEYUP: {
      const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
      if (self->onKeyUp) self->onKeyUp();
      return r;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, Proc, id);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace tallix::ui
