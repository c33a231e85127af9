#pragma once
// Creation of child controls, shared by the control wrappers.
#include <windows.h>

#include <string>

namespace tallix::ui {

struct ChildArgs {
  HWND parent = nullptr;
  const wchar_t* className = nullptr;
  std::string text;  // UTF-8
  DWORD style = 0;   // WS_CHILD | WS_VISIBLE are added
  DWORD exStyle = 0;
  int id = 0;
  HFONT font = nullptr;
};

// Throws tallix::Exception when the control cannot be created.
HWND CreateChild(const ChildArgs& args);

}  // namespace tallix::ui
