#pragma once
// COM for the current thread for as long as the object lives (tests, short-lived tools).
// The survey worker initialises COM itself and never leaves it.
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

#include "platform/com_error.h"

namespace tallix::platform {

class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) {
    const HRESULT hr = CoInitializeEx(nullptr, model);
    CheckHr(hr, "CoInitializeEx");
    initialised_ = true;  // S_FALSE (already initialised) is balanced as well
  }
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_ = false;
};

}  // namespace tallix::platform
