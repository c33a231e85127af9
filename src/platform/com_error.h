#pragma once
// HRESULT failures as EWmiError: "what failed: 0x80041010 (Invalid class)".
#include <windows.h>

#include <string>
#include <string_view>

#include "survey/wmi.h"

namespace tallix::platform {

// "0x80041010 (Invalid class)": the code in hex and, where known, what it means.
std::string HResultText(HRESULT hr);
[[noreturn]] void ThrowHr(HRESULT hr, std::string_view what);
inline void CheckHr(HRESULT hr, std::string_view what) {
  if (FAILED(hr)) ThrowHr(hr, what);
}

}  // namespace tallix::platform
