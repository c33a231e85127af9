#include "platform/com_error.h"

#include "platform/system_message.h"

namespace tallix::platform {

std::string HResultText(HRESULT hr) { return HResultMessage(static_cast<uint32_t>(hr)); }

void ThrowHr(HRESULT hr, std::string_view what) {
  throw EComError(std::string(what) + ": " + HResultText(hr));
}

}  // namespace tallix::platform
