#pragma once
// Loopback fixtures of the sweep tests: listeners on 127.77.x.x, and addresses made silent
// by an nftables rule of the test's own (the only traffic these tests make stays on loopback).
#include <winsock2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallix::net::test {

// A listening TCP socket on one loopback address. Port 0 lets the system choose one.
class Listener {
 public:
  Listener(const std::string& address, uint16_t port, int backlog = 64);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  uint16_t Port() const { return port_; }

 private:
  SOCKET s_ = INVALID_SOCKET;
  uint16_t port_ = 0;
};

// Drops every connect to `block` (a CIDR block inside 127.77.0.0/16) on `port` that arrives on
// the loopback interface, except to the addresses in `answering`; deleted when the object goes
// (also when the test fails). nft runs as a Unix program, which Wine starts directly.
class SilentBlock {
 public:
  SilentBlock(const std::string& block, uint16_t port, const std::vector<std::string>& answering);
  ~SilentBlock();
  SilentBlock(const SilentBlock&) = delete;
  SilentBlock& operator=(const SilentBlock&) = delete;
  bool Active() const { return active_; }
  const std::string& Failure() const { return failure_; }

 private:
  std::string table_;
  bool active_ = false;
  std::string failure_;
};

// The Unix descriptors the process holds (under Wine a socket is one).
size_t OpenDescriptorCount();

}  // namespace tallix::net::test
