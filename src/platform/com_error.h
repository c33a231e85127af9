#pragma once
// HRESULT failures of COM calls as EComError: "what failed: 0x80070005 (Access is denied)".
// The WMI backend throws its own EWmiError with the same text.
#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tallix::platform {

TALLIX_EXCEPTION(EComError, Exception);

// "0x80041010 (Invalid class)": the code in hex and, where known, what it means.
std::string HResultText(HRESULT hr);
[[noreturn]] void ThrowHr(HRESULT hr, std::string_view what);
inline void CheckHr(HRESULT hr, std::string_view what) {
  if (FAILED(hr)) ThrowHr(hr, what);
}

}  // namespace tallix::platform
