#include "ctl/console.h"

#include <string>

namespace tallix {

void WriteText(std::FILE* stream, std::string_view utf8) {
  if (!utf8.empty()) std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

void PrintError(std::string_view message) {
  std::string text = "tallixctl: ";
  for (size_t i = 0; i < message.size(); ++i) {
    text += message[i];
    if (message[i] == '\n' && i + 1 < message.size() && message[i + 1] == '\r') ++i;
  }
  text += '\n';
  WriteText(stderr, text);
}

}  // namespace tallix
