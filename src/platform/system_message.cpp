#include "platform/system_message.h"

#include <windows.h>

#include <cstdio>
#include <string_view>

#include "platform/unique_handle.h"
#include "text/utf.h"

namespace tallix::platform {

namespace {

std::string FromTable(DWORD flags, HMODULE module, uint32_t code) {
  wchar_t* buffer = nullptr;
  // Language 0: the thread's, then the user's, then the system's language.
  const DWORD n =
      FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, module,
                     code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const LocalMemory<wchar_t> owned(buffer);
  if (!n || !buffer) return {};
  std::string text = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), n));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

// WMI's codes live in wmiutils.dll's message table, not the system's. Loaded as data only:
// nothing of it runs, and a missing module just leaves the code without a text.
std::string FromWmiTable(uint32_t code) {
  const HMODULE module = LoadLibraryExW(L"wmiutils.dll", nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return {};
  std::string text = FromTable(FORMAT_MESSAGE_FROM_HMODULE, module, code);
  FreeLibrary(module);
  return text;
}

}  // namespace

std::string SystemMessage(uint32_t code) {
  std::string text = FromTable(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
  // A Win32 code wrapped in an HRESULT: not every system's table carries the wrapped form.
  if (text.empty() && (code & 0xFFFF0000u) == 0x80070000u)
    text = FromTable(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code & 0xFFFFu);
  if (text.empty() && (code & 0xFFFF0000u) == 0x80040000u) text = FromWmiTable(code);
  return text;
}

std::string HResultMessage(uint32_t hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::string text = SystemMessage(hr);
  // The code follows in brackets: the sentence's own full stop would stand before it.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() ? std::string(code) : text + " (" + code + ")";
}

}  // namespace tallix::platform
