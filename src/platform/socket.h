#pragma once
// Owners of Windows Sockets resources: the library's session, a socket, a name's addresses.
#include <winsock2.h>
#include <ws2tcpip.h>

namespace tallix::platform {

// Windows Sockets for the life of the object (the library counts its users).
class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    error_ = WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockSession() {
    if (error_ == 0) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool Ok() const { return error_ == 0; }
  int Error() const { return error_; }

 private:
  int error_ = 0;
};

// A socket, closed with the object; move-only.
class UniqueSocket {
 public:
  UniqueSocket() = default;
  explicit UniqueSocket(SOCKET s) : s_(s) {}
  ~UniqueSocket() { Reset(); }
  UniqueSocket(UniqueSocket&& other) noexcept : s_(other.s_) { other.s_ = INVALID_SOCKET; }
  UniqueSocket& operator=(UniqueSocket&& other) noexcept {
    if (this != &other) {
      Reset();
      s_ = other.s_;
      other.s_ = INVALID_SOCKET;
    }
    return *this;
  }
  UniqueSocket(const UniqueSocket&) = delete;
  UniqueSocket& operator=(const UniqueSocket&) = delete;

  SOCKET Get() const { return s_; }
  bool Valid() const { return s_ != INVALID_SOCKET; }
  void Reset() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
    s_ = INVALID_SOCKET;
  }

 private:
  SOCKET s_ = INVALID_SOCKET;
};

// The addresses GetAddrInfoW gives, freed with the object.
class AddressList {
 public:
  AddressList() = default;
  ~AddressList() {
    if (list_) FreeAddrInfoW(list_);
  }
  AddressList(const AddressList&) = delete;
  AddressList& operator=(const AddressList&) = delete;
  ADDRINFOW** Out() { return &list_; }
  const ADDRINFOW* First() const { return list_; }

 private:
  ADDRINFOW* list_ = nullptr;
};

}  // namespace tallix::platform
