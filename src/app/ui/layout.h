#pragma once
// Places child controls the way the designer laid them out: rectangles at 96 DPI within a
// parent of a design size, scaled to the window's DPI and stretched by their anchors.
#include <windows.h>

#include <vector>

namespace tallix::ui {

enum Anchor : unsigned { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
constexpr unsigned kTopLeft = kLeft | kTop;
constexpr unsigned kAllSides = kLeft | kTop | kRight | kBottom;

struct DesignRect {
  int x, y, w, h;
};

int Scale(int value, UINT dpi);

// Where a control of design rectangle `r` in a parent of design size `designW` x `designH`
// goes in a parent whose client area is `clientW` x `clientH` (pixels at `dpi`). A side that
// is not anchored keeps the control's size; with neither left nor right anchored the control
// keeps its relative centre, as the designer's own layout does.
RECT Place(const DesignRect& r, unsigned anchors, int designW, int designH, int clientW,
           int clientH, UINT dpi);

class AnchorLayout {
 public:
  AnchorLayout(int designW, int designH) : designW_(designW), designH_(designH) {}
  void Add(HWND control, DesignRect r, unsigned anchors) {
    items_.push_back({control, r, anchors});
  }
  // Places every control within `parent`'s client area.
  void Apply(HWND parent, UINT dpi) const;

 private:
  struct Item {
    HWND hwnd;
    DesignRect r;
    unsigned anchors;
  };
  int designW_, designH_;
  std::vector<Item> items_;
};

}  // namespace tallix::ui
