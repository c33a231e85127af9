/*
 * Takes the text from strerror, or builds "Error 5" when that is null or empty.
 */
#include <cstring>

#include "files/system_error_text.h"

namespace tallix {

std::string SystemErrorText(uint32_t code) {
  const char* text = std::strerror(static_cast<int>(code));
  return text && *text ? std::string(text) : "Error " + std::to_string(code);
}

}  // namespace tallix
