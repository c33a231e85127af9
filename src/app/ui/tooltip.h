#pragma once
// Hints: one tooltip window showing a text over each control that has one.
#include "app/ui/child.h"

namespace tallix::ui {

class Tooltip {
 public:
  void Create(HWND owner, HFONT font);
  HWND Handle() const { return hwnd_; }
  void Add(HWND control, const std::string& hint);
  std::string HintOf(HWND control) const;

 private:
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
};

}  // namespace tallix::ui
