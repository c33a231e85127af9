#pragma once
// The platform's string-to-integer conversion, with its error text.
#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace tallix {

TALLIX_EXCEPTION(EConvertError, Exception);

// Leading blanks, an optional sign, then decimal digits or "$"/"0x"/"x" and hex digits; the
// value must fit 32 bits (hex digits may use all 32). Anything else raises EConvertError
// "'%s' is not a valid integer value".
int32_t StrToInt(std::string_view text);

}  // namespace tallix
