#include <windows.h>

#include "files/system_error_text.h"
#include "text/utf.h"

namespace tallix {

std::string SystemErrorText(uint32_t code) {
  wchar_t* buffer = nullptr;
  // Language 0: the thread's, then the user's, then the system's language.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
  std::u16string text;
  if (n && buffer) text.assign(buffer, buffer + n);
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
    text.pop_back();
  if (text.empty()) return "Error " + std::to_string(code);
  return Utf16ToUtf8(text);
}

}  // namespace tallix
