#pragma once
// Push button; BN_CLICKED reaches the parent's WM_COMMAND with the button's id.
#include "app/ui/child.h"

namespace tallix::ui {

class Button {
 public:
  void Create(HWND parent, int id, const std::string& caption, HFONT font);
  HWND Handle() const { return hwnd_; }
  void SetCaption(const std::string& caption);
  std::string Caption() const;
  void SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }
  bool Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace tallix::ui
