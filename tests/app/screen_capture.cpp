#include "screen_capture.h"

#include "png_writer.h"

namespace tallix::test {

// The window as the screen shows it, title and menu included.
std::vector<uint8_t> Capture(HWND hwnd, int& width, int& height) {
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  width = rc.right - rc.left;
  height = rc.bottom - rc.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY);
  GdiFlush();
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const auto* px = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[i * 3] = px[i * 4 + 2];
    rgb[i * 3 + 1] = px[i * 4 + 1];
    rgb[i * 3 + 2] = px[i * 4];
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return rgb;
}

bool SaveScreenshot(HWND hwnd, const std::string& name) {
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb = Capture(hwnd, width, height);
  if (width <= 0 || height <= 0) return false;
  CreateDirectoryW(L"..\\artifacts", nullptr);
  return WritePng("..\\artifacts\\" + name + ".png", width, height, rgb);
}

}  // namespace tallix::test
