#pragma once
// Hosts that are switched off, on loopback only: addresses 127.88.x.y whose port 135 has a
// listener that never accepts and whose queue is full, so that the system drops every
// further connection request unanswered, as a host that is off does. Nothing leaves the
// machine, and the listeners go with the test process.
#include <winsock2.h>

#include <string>
#include <vector>

namespace tallix::testing {

class SilentHosts {
 public:
  explicit SilentHosts(int count);
  ~SilentHosts();
  SilentHosts(const SilentHosts&) = delete;
  SilentHosts& operator=(const SilentHosts&) = delete;

  const std::vector<std::string>& Addresses() const { return addresses_; }

 private:
  bool Silence(const std::string& address);

  std::vector<std::string> addresses_;
  std::vector<SOCKET> sockets_;  // listeners and the connections that fill their queues
};

}  // namespace tallix::testing
