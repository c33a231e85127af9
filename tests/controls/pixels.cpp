#include "pixels.h"

#include <stdexcept>

#include "platform/gdi.h"

namespace tallix::testing {
namespace {

using platform::GdiObject;
using platform::MemoryDC;
using platform::SelectedObject;

// Runs `draw` on a 32-bit top-down bitmap and reads it back.
template <typename Draw>
Pixels Render(int width, int height, Draw&& draw) {
  MemoryDC dc = platform::MakeMemoryDC();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  GdiObject<HBITMAP> bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) throw std::runtime_error("CreateDIBSection failed");
  {
    SelectedObject selected(dc.get(), bitmap.get());
    draw(dc.get());
    GdiFlush();
  }
  Pixels out{width, height, {}};
  const auto* p = static_cast<const uint8_t*>(bits);
  out.data.reserve(static_cast<size_t>(width) * height);
  for (int i = 0; i < width * height; ++i, p += 4) out.data.push_back(RGB(p[2], p[1], p[0]));
  return out;
}

}  // namespace

Pixels CaptureWindow(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  return Render(width, height, [&](HDC dc) {
    // Copied from the window's own surface: the control and the frame as drawn.
    HDC window = GetWindowDC(hwnd);
    const BOOL copied = BitBlt(dc, 0, 0, width, height, window, 0, 0, SRCCOPY);
    ReleaseDC(hwnd, window);
    if (!copied) throw std::runtime_error("BitBlt failed");
  });
}

Pixels DrawImage(HIMAGELIST list, int index, COLORREF background) {
  int cx = 0, cy = 0;
  ImageList_GetIconSize(list, &cx, &cy);
  return Render(cx, cy, [&](HDC dc) {
    GdiObject<HBRUSH> brush(CreateSolidBrush(background));
    const RECT all{0, 0, cx, cy};
    FillRect(dc, &all, brush.get());
    ImageList_Draw(list, index, dc, 0, 0, ILD_NORMAL);
  });
}

}  // namespace tallix::testing
