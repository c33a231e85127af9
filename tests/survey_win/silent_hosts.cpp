#include "silent_hosts.h"

#include <process.h>
#include <ws2tcpip.h>

#include <chrono>
#include <stdexcept>

namespace tallix::testing {

namespace {

constexpr u_short kRpcPort = 135;

sockaddr_in AddressOf(const std::string& text) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(kRpcPort);
  inet_pton(AF_INET, text.c_str(), &a.sin_addr);
  return a;
}

// Whether a connection to `a` is answered within `ms`.
bool Answers(const sockaddr_in& a, int ms, SOCKET& s) {
  s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  if (connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  return select(0, nullptr, &writable, &failed, &tv) == 1 && FD_ISSET(s, &writable);
}

}  // namespace

SilentHosts::SilentHosts(int count) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  // A block of addresses of this process's own, so that tests running at the same time
  // (here or of other programs) do not meet on one listener.
  const int block = 100 + _getpid() % 100;
  for (int third = block; static_cast<int>(addresses_.size()) < count; ++third) {
    if (third > 254) throw std::runtime_error("no free loopback addresses for silent hosts");
    for (int fourth = 1; fourth < 255 && static_cast<int>(addresses_.size()) < count; ++fourth) {
      const std::string address = "127.88." + std::to_string(third) + "." + std::to_string(fourth);
      if (Silence(address)) addresses_.push_back(address);
    }
  }
}

SilentHosts::~SilentHosts() {
  for (SOCKET s : sockets_) closesocket(s);
  WSACleanup();
}

bool SilentHosts::Silence(const std::string& address) {
  const sockaddr_in a = AddressOf(address);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return false;
  if (bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      listen(listener, 0) != 0) {
    closesocket(listener);
    return false;  // taken: the next address
  }
  sockets_.push_back(listener);
  // Connections that are answered fill the queue; the first that is not shows it full (or
  // the address already silent by a rule of its own).
  for (int i = 0; i < 16; ++i) {
    SOCKET s = INVALID_SOCKET;
    const bool answered = Answers(a, 300, s);
    if (!answered) {
      if (s != INVALID_SOCKET) closesocket(s);
      return true;
    }
    sockets_.push_back(s);
  }
  return false;  // the queue never filled
}

}  // namespace tallix::testing
