#pragma once
// Drop-down list (no typing): entries of UTF-8 text, each with a number attached; choosing
// an entry sends CBN_SELCHANGE to the parent's WM_COMMAND.
#include <cstdint>

#include "app/ui/child.h"

namespace tallix::ui {

class ComboBox {
 public:
  void Create(HWND parent, int id, HFONT font);
  HWND Handle() const { return hwnd_; }
  void Clear();
  void Add(const std::string& text, intptr_t data);
  int Count() const;
  int Selected() const;    // -1: none
  void Select(int index);  // -1 (or an index past the end): none
  intptr_t Data(int index) const;
  std::string Text(int index) const;

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace tallix::ui
