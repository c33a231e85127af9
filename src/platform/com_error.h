#pragma once
// HRESULT failures of COM calls as EComError: "what: Access is denied (0x80070005)", the
// reason in the system's language.
// The WMI backend throws its own EWmiError with the same text.
#include <windows.h>

#include <string>
#include <string_view>

#include "base/error.h"

namespace tallix::platform {

TALLIX_EXCEPTION(EComError, Exception);

// "Invalid class (0x80041010)": the system's (or WMI's) text for the code, where it has one, and
// the code in hex.
std::string HResultText(HRESULT hr);
[[noreturn]] void ThrowHr(HRESULT hr, std::string_view what);
inline void CheckHr(HRESULT hr, std::string_view what) {
  if (FAILED(hr)) ThrowHr(hr, what);
}

}  // namespace tallix::platform
