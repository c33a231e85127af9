#pragma once
// Tab control drawn as buttons, in rows when they do not fit one; each tab shows one page
// window over its display area.
#include <vector>

#include "app/ui/child.h"

namespace tallix::ui {

class TabControl {
 public:
  void Create(HWND parent, int id, HFONT font);
  HWND Handle() const { return hwnd_; }
  void AddPage(const std::string& caption, HWND page);
  // Room around each caption, in pixels.
  void SetPadding(int horizontal, int vertical);
  int Count() const { return static_cast<int>(pages_.size()); }
  std::string Caption(int index) const;
  int Selected() const;
  // Selects a tab as a click would, showing its page.
  void Select(int index);
  // Shows the page of the selected tab (after TCN_SELCHANGE) and hides the others.
  void ShowSelectedPage();
  // Fits the control into `area` and its pages into the display area.
  void Place(const RECT& area);

 private:
  HWND hwnd_ = nullptr;
  std::vector<HWND> pages_;
};

}  // namespace tallix::ui
