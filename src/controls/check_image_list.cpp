#include "controls/check_image_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/error.h"
#include "platform/gdi.h"

namespace tallix {
namespace {

using platform::GdiObject;
using platform::MemoryDC;
using platform::SelectedObject;

// Pixels of this colour become transparent; no picture uses it.
constexpr COLORREF kTransparent = RGB(255, 0, 255);

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kDarkShadow = RGB(64, 64, 64);
constexpr COLORREF kLight = RGB(212, 208, 200);
constexpr COLORREF kGreyTick = RGB(168, 168, 168);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 224);

[[noreturn]] void Fail(const char* what) {
  throw Exception(Format("Не удалось построить картинки дерева: %s (ошибка %s)",
                         {what, std::to_string(GetLastError())}));
}

// Draws on a 16 x 16 design grid, scaled to the picture's size.
class Painter {
 public:
  Painter(HDC dc, int size) : dc_(dc), scale_(size / 16.0) {}

  int At(double v) const { return static_cast<int>(std::lround(v * scale_)); }
  int Width(double v) const { return std::max(1, At(v)); }

  void Fill(double left, double top, double right, double bottom, COLORREF colour) const {
    const RECT r{At(left), At(top), At(right), At(bottom)};
    GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    FillRect(dc_, &r, brush.get());
  }

  void Ellipse(double left, double top, double right, double bottom, COLORREF colour) const {
    GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    SelectedObject b(dc_, brush.get());
    SelectedObject p(dc_, pen.get());
    ::Ellipse(dc_, At(left), At(top), At(right), At(bottom));
  }

  // Counter-clockwise from the radial through (x1, y1) to the one through (x2, y2).
  void Arc(double left, double top, double right, double bottom, double x1, double y1, double x2,
           double y2, double width, COLORREF colour) const {
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, Width(width), colour));
    SelectedObject p(dc_, pen.get());
    ::Arc(dc_, At(left), At(top), At(right), At(bottom), At(x1), At(y1), At(x2), At(y2));
  }

  void Polygon(std::initializer_list<POINT> design, COLORREF colour) const {
    POINT points[8];
    int n = 0;
    for (POINT p : design) points[n++] = {At(p.x), At(p.y)};
    GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    SelectedObject b(dc_, brush.get());
    SelectedObject p(dc_, pen.get());
    ::Polygon(dc_, points, n);
  }

 private:
  HDC dc_;
  double scale_;
};

// The 13 x 13 box with a sunken edge: dark top and left, white bottom and right, white face.
void SunkenBox(const Painter& p) {
  p.Fill(2, 2, 15, 15, kWhite);
  p.Fill(2, 2, 14, 3, kShadow);
  p.Fill(2, 2, 3, 14, kShadow);
  p.Fill(3, 3, 13, 4, kDarkShadow);
  p.Fill(3, 3, 4, 13, kDarkShadow);
  p.Fill(3, 13, 14, 14, kLight);
  p.Fill(13, 3, 14, 14, kLight);
}

// The classic tick: seven columns three pixels high, down to the third column and up again.
void Tick(const Painter& p, COLORREF colour) {
  constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i) p.Fill(5 + i, 5 + kTop[i], 6 + i, 8 + kTop[i], colour);
}

void SunkenRadio(const Painter& p) {
  p.Ellipse(2, 2, 14, 14, kWhite);
  p.Arc(2, 2, 14, 14, 14, 2, 2, 14, 1, kShadow);
  p.Arc(2, 2, 14, 14, 2, 14, 14, 2, 1, kWhite);
  p.Arc(3, 3, 13, 13, 13, 3, 3, 13, 1, kDarkShadow);
  p.Arc(3, 3, 13, 13, 3, 13, 13, 3, 1, kLight);
}

void DrawPicture(const Painter& p, int index) {
  switch (index) {
    case 1:
      SunkenBox(p);
      break;
    case 2:
      SunkenBox(p);
      Tick(p, kBlack);
      break;
    case 3:
      SunkenBox(p);
      Tick(p, kGreyTick);
      break;
    case 4:
      SunkenRadio(p);
      break;
    case 5:
      SunkenRadio(p);
      p.Ellipse(6, 6, 10, 10, kBlack);
      break;
    case 6:
      p.Fill(3, 7, 13, 9, kGreen);
      p.Fill(7, 3, 9, 13, kGreen);
      break;
    case 7:
      p.Fill(4, 7, 12, 9, kRed);
      break;
    case 8:
      // Three quarters of a ring, clockwise from the right to the top, ending in an arrowhead.
      p.Arc(3, 3, 13, 13, 8, 0, 16, 8, 2, kGreen);
      p.Polygon({{8, 0}, {11, 3}, {8, 6}}, kGreen);
      break;
    case 9:
      p.Polygon({{5, 3}, {12, 8}, {5, 13}}, kBlue);
      break;
    default:
      break;  // 0: nothing, fully transparent
  }
}

}  // namespace

int StateImageSize(unsigned dpi) {
  if (dpi == 0) return 16;
  return std::max(16, MulDiv(16, static_cast<int>(dpi), 96));
}

ImageListOwner CreateCheckImageList(int size) {
  if (size <= 0) size = 16;
  ImageListOwner list(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 14, 4));
  if (!list) Fail("ImageList_Create");
  MemoryDC dc = platform::MakeMemoryDC();
  if (!dc) Fail("CreateCompatibleDC");

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  for (int index = 0; index < kCheckPictureCount; ++index) {
    void* bits = nullptr;
    GdiObject<HBITMAP> bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) Fail("CreateDIBSection");
    {
      SelectedObject selected(dc.get(), bitmap.get());
      Painter painter(dc.get(), size);
      painter.Fill(0, 0, 16, 16, kTransparent);
      DrawPicture(painter, index);
      GdiFlush();
    }
    if (ImageList_AddMasked(list.Get(), bitmap.get(), kTransparent) != index) {
      Fail("ImageList_AddMasked");
    }
  }
  return list;
}

}  // namespace tallix
