#include "backends/tcp_probe.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format off
#include <windows.h>
// clang-format on

#include <chrono>
#include <string>

#include "platform/socket.h"
#include "platform/wide.h"

namespace tallix::platform {

namespace {

// A non-blocking connect to one address, waited for until `deadline`.
bool ConnectOne(const ADDRINFOW& address, std::chrono::steady_clock::time_point deadline) {
  UniqueSocket s(socket(address.ai_family, address.ai_socktype, address.ai_protocol));
  if (!s.Valid()) return false;
  u_long nonBlocking = 1;
  if (ioctlsocket(s.Get(), FIONBIO, &nonBlocking) != 0) return false;
  if (connect(s.Get(), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return true;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    timeval tv;
    tv.tv_sec = static_cast<long>(left.count() / 1000000);
    tv.tv_usec = static_cast<long>(left.count() % 1000000);
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s.Get(), &writable);
    FD_SET(s.Get(), &failed);
    const int n = select(0, nullptr, &writable, &failed, &tv);
    if (n == SOCKET_ERROR) return false;
    if (n == 0) continue;  // the deadline check above ends the wait
    if (FD_ISSET(s.Get(), &failed)) return false;
    int error = 0;
    int len = sizeof error;
    if (getsockopt(s.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0)
      return false;
    return error == 0;
  }
}

std::wstring ComputerName(COMPUTER_NAME_FORMAT format) {
  DWORD size = 0;
  GetComputerNameExW(format, nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!GetComputerNameExW(format, name.data(), &size)) return {};
  name.resize(size);
  return name;
}

}  // namespace

bool NamesThisComputer(const std::string& host) {
  if (host.empty() || host.find('\0') != std::string::npos) return false;
  const std::wstring wide = Wide(host);
  for (const COMPUTER_NAME_FORMAT format :
       {ComputerNameNetBIOS, ComputerNameDnsHostname, ComputerNameDnsFullyQualified}) {
    const std::wstring own = ComputerName(format);
    if (!own.empty() &&
        CompareStringOrdinal(wide.c_str(), static_cast<int>(wide.size()), own.c_str(),
                             static_cast<int>(own.size()), TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}

bool ProbeTcp(const std::string& host, uint16_t port, int timeoutMs) {
  if (host.empty() || host.find('\0') != std::string::npos) return false;
  WinsockSession winsock;
  if (!winsock.Ok()) return false;
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  const std::wstring wideName = Wide(host);
  const std::wstring service = std::to_wstring(port);
  AddressList addresses;
  if (GetAddrInfoW(wideName.c_str(), service.c_str(), &hints, addresses.Out()) != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (const ADDRINFOW* a = addresses.First(); a; a = a->ai_next) {
    if (ConnectOne(*a, deadline)) return true;
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  return false;
}

}  // namespace tallix::platform
