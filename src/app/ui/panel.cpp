#include "app/ui/panel.h"

namespace tallix::ui {

namespace {

constexpr wchar_t kClassName[] = L"TallixPanel";

void RegisterPanelClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;  // replaced per window below
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  registered = true;
}

}  // namespace

void Panel::Create(const Args& args) {
  RegisterPanelClass();
  ChildArgs child{args.parent,
                  kClassName,
                  std::string(),
                  WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
                  static_cast<DWORD>(WS_EX_CONTROLPARENT |
                                     (args.raised ? WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME : 0)),
                  args.id,
                  nullptr};
  hwnd_ = CreateChild(child);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(args.target));
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Panel::Proc));
  if (!args.visible) ShowWindow(hwnd_, SW_HIDE);
}

LRESULT CALLBACK Panel::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_CONTEXTMENU: {
      HWND target = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (target) return SendMessageW(target, msg, wp, lp);
      break;
    }
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace tallix::ui
