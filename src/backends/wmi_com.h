#pragma once
// The WMI interface over COM (IWbemLocator, IWbemServices, IWbemClassObject).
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

// Local names (".", "127.0.0.1", "localhost" in any case, or none) connect without an
// account and are never probed; other names get packet privacy with the account given.
// Every ConnectServer makes a fresh WMI locator on the calling thread, so the Locator may
// be made and kept anywhere; the services and all they hand out belong to the thread that
// connected, which must have initialised COM.
std::unique_ptr<wmi::Locator> MakeComLocator(const ComLocatorOptions& options = {});

// The process's COM security: default authentication, impersonation. Call once at start,
// after COM is initialised on the main thread; a second call (RPC_E_TOO_LATE) is harmless.
void InitComSecurity();

}  // namespace tallix::platform
