#pragma once
// Move-only owners of the window-side handle kinds the main window holds.
#include <windows.h>

#include <utility>

namespace tallix::ui {

template <class H, class Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, H{}));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  H get() const { return h_; }
  explicit operator bool() const { return h_ != H{}; }
  H release() { return std::exchange(h_, H{}); }
  void reset(H h = H{}) {
    if (h_) Traits::Free(h_);
    h_ = h;
  }

 private:
  H h_{};
};

struct GdiTraits {
  static void Free(HGDIOBJ h) { DeleteObject(h); }
};
struct MenuTraits {
  static void Free(HMENU h) { DestroyMenu(h); }
};
struct KernelTraits {
  static void Free(HANDLE h) { CloseHandle(h); }
};

using FontHandle = UniqueHandle<HFONT, GdiTraits>;
using MenuHandle = UniqueHandle<HMENU, MenuTraits>;
using KernelHandle = UniqueHandle<HANDLE, KernelTraits>;

}  // namespace tallix::ui
