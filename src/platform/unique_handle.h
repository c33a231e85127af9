#pragma once
// One move-only owner for every handle kind: the kind's traits say how it is freed and which
// values mean "no handle".
#include <windows.h>

#include <utility>

namespace tallix::platform {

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
  explicit operator bool() const { return Traits::Valid(h_); }
  H release() { return std::exchange(h_, H{}); }
  void reset(H h = H{}) {
    if (Traits::Valid(h_)) Traits::Free(h_);
    h_ = h;
  }

 private:
  H h_{};
};

// Events, threads, mutexes: CreateFile's INVALID_HANDLE_VALUE is no handle either.
struct KernelTraits {
  static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Free(HANDLE h) { CloseHandle(h); }
};
using KernelHandle = UniqueHandle<HANDLE, KernelTraits>;

struct MenuTraits {
  static bool Valid(HMENU h) { return h != nullptr; }
  static void Free(HMENU h) { DestroyMenu(h); }
};
using MenuHandle = UniqueHandle<HMENU, MenuTraits>;

// Memory the system allocated for the caller with LocalAlloc (FormatMessage's buffer,
// CommandLineToArgvW's array).
template <class T>
struct LocalMemoryTraits {
  static bool Valid(T* p) { return p != nullptr; }
  static void Free(T* p) { LocalFree(p); }
};
template <class T>
using LocalMemory = UniqueHandle<T*, LocalMemoryTraits<T>>;

// A manual-reset event, not signalled.
inline KernelHandle MakeManualEvent() {
  return KernelHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

}  // namespace tallix::platform
