#pragma once
// The system's own text for an error code: on Windows a Win32 error code through
// FormatMessageW, in the language of the user's system; elsewhere an errno value through
// strerror. Never empty; no trailing line break or blank.
#include <cstdint>
#include <string>

namespace tallix {

std::string SystemErrorText(uint32_t code);

}  // namespace tallix
