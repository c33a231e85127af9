#include "app/ui/label.h"

#include <commctrl.h>

#include "app/ui/win_text.h"

namespace tallix::ui {

void Label::Create(const Args& args) {
  DWORD style = SS_NOPREFIX | ((args.clickable || args.notify) ? SS_NOTIFY : 0);
  style |= args.singleLine ? SS_LEFTNOWORDWRAP | SS_ENDELLIPSIS : SS_LEFT;
  hwnd_ = CreateChild({args.parent, L"STATIC", args.caption, style, 0, args.id, args.font});
  if (args.clickable) SetWindowSubclass(hwnd_, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void Label::SetCaption(const std::string& caption) { SetText(hwnd_, caption); }
std::string Label::Caption() const { return GetText(hwnd_); }

LRESULT CALLBACK Label::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                             DWORD_PTR data) {
  Label* self = reinterpret_cast<Label*>(data);
  switch (msg) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (self->onMouseUp) self->onMouseUp();
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, Proc, id);
      break;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace tallix::ui
