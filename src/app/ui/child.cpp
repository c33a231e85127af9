#include "app/ui/child.h"

#include "app/ui/win_text.h"
#include "base/error.h"

namespace tallix::ui {

HWND CreateChild(const ChildArgs& args) {
  HWND hwnd = CreateWindowExW(args.exStyle, args.className, platform::Wide(args.text).c_str(),
                              WS_CHILD | WS_VISIBLE | args.style, 0, 0, 0, 0, args.parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(args.id)),
                              GetModuleHandleW(nullptr), nullptr);
  if (!hwnd)
    throw Exception("Cannot create control " + platform::Narrow(args.className) + ": error " +
                    std::to_string(GetLastError()));
  if (args.font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(args.font), FALSE);
  return hwnd;
}

}  // namespace tallix::ui
