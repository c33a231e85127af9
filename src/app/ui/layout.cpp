#include "app/ui/layout.h"

namespace tallix::ui {

int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

namespace {

// One axis: start and length of the control within the parent.
void PlaceAxis(int pos, int len, int designLen, bool nearSide, bool farSide, int clientLen,
               UINT dpi, LONG& outStart, LONG& outEnd) {
  const int start = Scale(pos, dpi);
  const int size = Scale(len, dpi);
  const int farGap = Scale(designLen - pos - len, dpi);
  if (nearSide && farSide) {
    outStart = start;
    outEnd = clientLen - farGap;
    if (outEnd < outStart) outEnd = outStart;
  } else if (farSide) {
    outEnd = clientLen - farGap;
    outStart = outEnd - size;
  } else if (nearSide) {
    outStart = start;
    outEnd = start + size;
  } else {
    const int centre = designLen > 0 ? MulDiv(2 * pos + len, clientLen, 2 * designLen) : 0;
    outStart = centre - size / 2;
    outEnd = outStart + size;
  }
}

}  // namespace

RECT Place(const DesignRect& r, unsigned anchors, int designW, int designH, int clientW,
           int clientH, UINT dpi) {
  RECT out{};
  PlaceAxis(r.x, r.w, designW, anchors & kLeft, anchors & kRight, clientW, dpi, out.left,
            out.right);
  PlaceAxis(r.y, r.h, designH, anchors & kTop, anchors & kBottom, clientH, dpi, out.top,
            out.bottom);
  return out;
}

void AnchorLayout::Apply(HWND parent, UINT dpi) const {
  RECT client{};
  GetClientRect(parent, &client);
  HDWP dwp = BeginDeferWindowPos(static_cast<int>(items_.size()));
  for (const Item& item : items_) {
    const RECT rc =
        Place(item.r, item.anchors, designW_, designH_, client.right, client.bottom, dpi);
    if (dwp)
      dwp = DeferWindowPos(dwp, item.hwnd, nullptr, rc.left, rc.top, rc.right - rc.left,
                           rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
    else
      SetWindowPos(item.hwnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (dwp) EndDeferWindowPos(dwp);
}

}  // namespace tallix::ui
