#pragma once
// Pixels read back from what the control and the image list draw.
#include <windows.h>
// (needs windows.h first)
#include <commctrl.h>

#include <vector>

namespace tallix::testing {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> data;  // rows top to bottom

  COLORREF At(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
  COLORREF& At(int x, int y) { return data[static_cast<size_t>(y) * width + x]; }
};

// What the window shows, client area and frame.
Pixels CaptureWindow(HWND hwnd);
// Picture `index` of `list` drawn with its mask over a plain background.
Pixels DrawImage(HIMAGELIST list, int index, COLORREF background);

}  // namespace tallix::testing
