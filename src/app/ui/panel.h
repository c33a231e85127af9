#pragma once
// A plain container window (tab pages, the edit panel). It hands the notifications of its
// controls to a target window, so one window procedure serves every page.
#include "app/ui/child.h"

namespace tallix::ui {

class Panel {
 public:
  struct Args {
    HWND parent = nullptr;
    HWND target = nullptr;  // receives WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_VSCROLL
    int id = 0;
    bool raised = false;  // drawn with a raised edge
    bool visible = true;
  };
  void Create(const Args& args);
  HWND Handle() const { return hwnd_; }
  void SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }
  bool Visible() const { return IsWindowVisible(hwnd_) != FALSE; }

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND hwnd_ = nullptr;
};

}  // namespace tallix::ui
