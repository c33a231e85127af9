#pragma once
// Read-only multi-line text without a border, on the window's face colour.
#include <vector>

#include "app/ui/child.h"

namespace tallix::ui {

class Memo {
 public:
  void Create(HWND parent, int id, const std::vector<std::string>& lines, HFONT font);
  HWND Handle() const { return hwnd_; }
  std::vector<std::string> Lines() const;

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace tallix::ui
