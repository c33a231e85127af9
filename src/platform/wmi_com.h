#pragma once
// The WMI interface over COM (IWbemLocator, IWbemServices, IWbemClassObject). COM must be
// initialised on the calling thread; every object is used on the thread that made it.
#include <cstdint>
#include <memory>

#include "survey/wmi.h"

namespace tallix::platform {

struct ComLocatorOptions {
  // A remote host is asked for this TCP port first, so that an unreachable host fails in
  // seconds instead of stalling in DCOM's own connect.
  uint16_t probePort = 135;
  int probeTimeoutMs = 2000;
};

// Local names (".", "127.0.0.1", "localhost" in any case) connect without an account and
// are never probed; other names get packet privacy with the account given.
std::unique_ptr<wmi::Locator> MakeComLocator(const ComLocatorOptions& options = {});

// The process's COM security: default authentication, impersonation. Call once at start,
// after COM is initialised on the main thread; a second call (RPC_E_TOO_LATE) is harmless.
void InitComSecurity();

}  // namespace tallix::platform
