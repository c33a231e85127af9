#pragma once
// Up-down arrows attached to an edit; the arrows write the position into the edit's text.
#include "app/ui/child.h"

namespace tallix::ui {

class UpDown {
 public:
  void Create(HWND parent, int id, HWND buddy, int minimum, int maximum);
  HWND Handle() const { return hwnd_; }
  // Position as the arrows last set it (the buddy's text is the caller's to read).
  int Position() const;
  // Sets the position and with it the buddy's text.
  void SetPosition(int position);
  int Minimum() const { return min_; }
  int Maximum() const { return max_; }
  void SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }

 private:
  HWND hwnd_ = nullptr;
  int min_ = 0, max_ = 0;
};

}  // namespace tallix::ui
