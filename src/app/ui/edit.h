#pragma once
// Single-line edit. Its changes reach the parent as EN_CHANGE; key releases and typed
// characters can be watched and filtered here.
#include <functional>

#include "app/ui/child.h"

namespace tallix::ui {

class Edit {
 public:
  struct Args {
    HWND parent = nullptr;
    int id = 0;
    std::string text;
    HFONT font = nullptr;
    bool password = false;  // typed characters shown as '*'
  };
  void Create(const Args& args);
  HWND Handle() const { return hwnd_; }
  std::string Text() const;
  void SetText(const std::string& text);
  void SetReadOnly(bool readOnly);

  std::function<void()> onKeyUp;  // must not throw
  // Called for every character typed; false drops it. Must not throw.
  std::function<bool(wchar_t ch)> onChar;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND hwnd_ = nullptr;
};

}  // namespace tallix::ui
