#pragma once
// Whether a TCP connection to host:port can be opened within the time given. Lets a
// survey pass over hosts that are switched off instead of waiting out DCOM's connect.
#include <cstdint>
#include <string>

namespace tallix::platform {

// Tries every address the name resolves to until one accepts; false when none does in
// time, or the name does not resolve. The time covers the connects, not the lookup.
bool ProbeTcp(const std::string& host, uint16_t port, int timeoutMs);

// Whether `host` is this computer's own name (its NetBIOS name, DNS host name or full DNS
// name, in any letter case). Such a host needs no probe, and WMI takes it as the local
// machine, which refuses an account.
bool NamesThisComputer(const std::string& host);

}  // namespace tallix::platform
