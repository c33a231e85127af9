#pragma once
// The WMI interface over COM (IWbemLocator, IWbemServices, IWbemClassObject).
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// clang-format off
#include <windows.h>
#include <wbemidl.h>
#include <wrl/client.h>
// clang-format on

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

// Reads a semi-synchronous enumeration to its end into `out`: Next with a timeout of at most
// `wait` at a time, WBEM_S_TIMEDOUT meaning "keep waiting", until WBEM_S_FALSE. Throws
// wmi::EWmiTimeout at `deadline` and wmi::EWmiError on a failure; what was read stays in
// `out` either way.
void ReadEnumeration(IEnumWbemClassObject& enumerator,
                     std::vector<Microsoft::WRL::ComPtr<IWbemClassObject>>& out,
                     wmi::Clock::time_point deadline, std::chrono::milliseconds wait,
                     const std::string& className);

// The process's COM security: default authentication, impersonation. Call once at start,
// after COM is initialised on the main thread; a second call (RPC_E_TOO_LATE) is harmless.
void InitComSecurity();

}  // namespace tallix::platform
