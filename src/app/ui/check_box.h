#pragma once
// Check box (an automatic one: a click toggles it); BN_CLICKED reaches the parent's
// WM_COMMAND with the box's id.
#include "app/ui/child.h"

namespace tallix::ui {

class CheckBox {
 public:
  void Create(HWND parent, int id, const std::string& caption, HFONT font, bool checked = false);
  HWND Handle() const { return hwnd_; }
  bool Checked() const;
  void SetChecked(bool checked);

 private:
  HWND hwnd_ = nullptr;
};

// A frame with a caption around other controls (which are the parent's children, not the
// frame's, so that their notifications reach the parent).
HWND CreateGroupBox(HWND parent, int id, const std::string& caption, HFONT font);

}  // namespace tallix::ui
