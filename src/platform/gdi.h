#pragma once
// Owners of GDI handles: pens, brushes, bitmaps and fonts; memory device contexts; an object
// selected into a DC for a scope.
#include <windows.h>

#include "platform/unique_handle.h"

namespace tallix::platform {

struct GdiObjectTraits {
  static bool Valid(HGDIOBJ h) { return h != nullptr; }
  static void Free(HGDIOBJ h) { DeleteObject(h); }
};
template <class H>
using GdiObject = UniqueHandle<H, GdiObjectTraits>;
using FontHandle = GdiObject<HFONT>;

struct MemoryDcTraits {
  static bool Valid(HDC h) { return h != nullptr; }
  static void Free(HDC h) { DeleteDC(h); }
};
using MemoryDC = UniqueHandle<HDC, MemoryDcTraits>;

// A memory DC compatible with the screen.
inline MemoryDC MakeMemoryDC() { return MemoryDC(CreateCompatibleDC(nullptr)); }

// Selects an object into a DC for the scope and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(dc_, previous_); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace tallix::platform
