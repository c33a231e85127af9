/*
 * Asks the platform layer for the message and substitutes a numbered text when none comes.
 */
#include "files/system_error_text.h"
#include "platform/system_message.h"

namespace tallix {

std::string SystemErrorText(uint32_t code) {
  std::string text = platform::SystemMessage(code);
  if (text.empty()) return "ошибка " + std::to_string(code);
  return text;
}

}  // namespace tallix
