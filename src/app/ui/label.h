#pragma once
// Static text. A clickable label shows the hand cursor and reports the release of any mouse
// button.
#include <functional>

#include "app/ui/child.h"

namespace tallix::ui {

class Label {
 public:
  struct Args {
    HWND parent = nullptr;
    int id = 0;
    std::string caption;
    HFONT font = nullptr;
    bool clickable = false;
    bool notify = false;      // receives the mouse, e.g. to show a hint
    bool singleLine = false;  // one line, ending with an ellipsis when too long
  };
  void Create(const Args& args);
  HWND Handle() const { return hwnd_; }
  void SetCaption(const std::string& caption);
  std::string Caption() const;

  std::function<void()> onMouseUp;  // must not throw

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND hwnd_ = nullptr;
};

}  // namespace tallix::ui
