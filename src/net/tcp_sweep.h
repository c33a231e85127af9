#pragma once
// Discovery by address range: which of many addresses accept a TCP connection on one port
// (135, the RPC port WMI needs, unless told otherwise), with the DNS name of each that does.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tallix::net {

struct SweepHit {
  std::string address;  // the numeric address that accepted
  std::string dnsName;  // its name by reverse lookup; empty when it has none
  size_t target = 0;    // its position among the targets
};

struct SweepOptions {
  uint16_t port = 135;
  int timeoutMs = 500;  // per address; at least 1
  int parallel = 256;   // connects in flight at once; 1 to kMaxSweepParallel
  // Reverse lookups of the answering addresses; off, every hit comes without a name at once.
  bool reverseNames = true;
  // How long a hit waits for its name, from the moment it answered; then it is reported with
  // the bare address, and a name that comes later is dropped. At least 1.
  int nameTimeoutMs = 2000;
  // Tests give a resolver of their own; null: ReverseName.
  std::function<std::string(const std::string& numericAddress)> reverseName;
};

inline constexpr int kMaxSweepParallel = 1024;

// Probes every target (numeric addresses or names, as ParseAddressRange gives them) with
// non-blocking connects, never more sockets open than `parallel`; a name is resolved when its
// turn comes and each of its addresses gets the timeout in turn. Runs on the calling thread:
// every callback is called there. onProgress reports the targets finished so far, at most
// about ten times a second and once more before the sweep returns. onHit comes once for each
// answering target, in the order of `targets`, as soon as every target before it is done and
// its own name has come or its name's time is up (lookups run beside the probes, a few at a
// time, so that a slow DNS server holds neither the probes nor the list). Returns when every
// target is done, or soon after stopRequested() returns true; the hits found by then are
// reported, those whose lookup is still pending without a name. Throws tallix::Exception when
// Windows Sockets cannot be started or no socket at all can be opened.
void TcpSweep(const std::vector<std::string>& targets, const SweepOptions& options,
              const std::function<bool()>& stopRequested,
              const std::function<void(size_t done, size_t total)>& onProgress,
              const std::function<void(const SweepHit&)>& onHit);

// The name reverse lookup gives for a numeric address (getnameinfo, NI_NAMEREQD); empty when
// there is none or the text is no address. Blocks for as long as the resolver takes.
std::string ReverseName(const std::string& numericAddress);

}  // namespace tallix::net
