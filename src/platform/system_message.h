#pragma once
// The system's own text for an error code, in the language of the user's system: a Win32 error
// code or an HRESULT through FormatMessageW, WMI's codes (0x8004xxxx) from WMI's message table
// in wmiutils.dll. The one place that asks FormatMessageW; everything else goes through here.
#include <cstdint>
#include <string>

namespace tallix::platform {

// The text as the system gives it, without its trailing line break; empty when neither the
// system nor WMI knows the code (Wine carries few message tables).
std::string SystemMessage(uint32_t code);

// "Класс не зарегистрирован (0x80040154)": the text without its full stop and the code in hex,
// or the code alone.
std::string HResultMessage(uint32_t hr);

}  // namespace tallix::platform
