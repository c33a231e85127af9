#include "platform/com_error.h"

#include <cstdio>

#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace tallix::platform {

namespace {

// WMI's own codes: the system's message tables do not carry them.
const char* WmiMessage(HRESULT hr) {
  switch (static_cast<uint32_t>(hr)) {
    case 0x80041001:
      return "Generic failure";
    case 0x80041002:
      return "Not found";
    case 0x80041003:
      return "Access denied";
    case 0x80041004:
      return "Provider failure";
    case 0x80041006:
      return "Out of memory";
    case 0x80041008:
      return "Invalid parameter";
    case 0x8004100A:
      return "Critical error";
    case 0x8004100E:
      return "Invalid namespace";
    case 0x8004100F:
      return "Invalid object";
    case 0x80041010:
      return "Invalid class";
    case 0x80041013:
      return "Provider load failure";
    case 0x80041014:
      return "Initialization failure";
    case 0x80041015:
      return "Network transport failure";
    case 0x80041017:
      return "Invalid query";
    case 0x80041032:
      return "Call cancelled";
    case 0x8004103A:
      return "Invalid object path";
    case 0x80041064:
      return "User credentials cannot be used for local connections";
    case 0x800706BA:
      return "The RPC server is unavailable";
    case 0x80070005:
      return "Access is denied";
    default:
      return nullptr;
  }
}

std::string SystemMessage(HRESULT hr) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const LocalMemory<wchar_t> owned(buffer);
  std::string text;
  if (n && buffer) {
    text = Narrow(std::wstring_view(buffer, n));
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
      text.pop_back();
  }
  return text;
}

}  // namespace

std::string HResultText(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::string meaning = WmiMessage(hr) ? WmiMessage(hr) : SystemMessage(hr);
  return meaning.empty() ? std::string(code) : std::string(code) + " (" + meaning + ")";
}

void ThrowHr(HRESULT hr, std::string_view what) {
  throw EComError(std::string(what) + " failed: " + HResultText(hr));
}

}  // namespace tallix::platform
