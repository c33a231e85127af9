#pragma once
// One enumeration of the system's network resources (WNetOpenEnumW, WNetEnumResourceW,
// WNetCloseEnum), handed out entry by entry, each copied out of the system's buffer into a
// value of its own. The wide functions only: under Wine the ANSI ones answer an entry that
// does not fit with "success, no entry" for ever, and turn names outside the ANSI code page
// into '?', which then match nothing when passed back down.
#include <windows.h>
#include <winnetwk.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tallix::net {

// A NETRESOURCE entry as the provider gave it. The texts stay UTF-16: a container goes back
// down to WNetOpenEnumW exactly as it came.
struct NetEntry {
  DWORD scope = 0;
  DWORD type = 0;
  DWORD displayType = 0;
  DWORD usage = 0;
  std::wstring localName;
  std::wstring remoteName;
  std::wstring comment;
  std::wstring provider;

  bool IsContainer() const { return (usage & RESOURCEUSAGE_CONTAINER) != 0; }
};

class NetEnumeration {
 public:
  // The buffer a container starts with, and the most it may grow to.
  static constexpr DWORD kFirstBufferBytes = 1600;
  static constexpr DWORD kBufferCapBytes = 1 << 20;

  NetEnumeration() = default;
  NetEnumeration(NetEnumeration&& other) noexcept;
  NetEnumeration& operator=(NetEnumeration&& other) noexcept;
  NetEnumeration(const NetEnumeration&) = delete;
  NetEnumeration& operator=(const NetEnumeration&) = delete;
  ~NetEnumeration() { Close(); }

  // Opens the whole network (nullptr) or a container, scope RESOURCE_GLOBALNET, every type
  // and usage. Returns WNetOpenEnumW's answer; the enumeration is open only on NO_ERROR.
  DWORD Open(const NetEntry* container);
  bool IsOpen() const { return handle_ != nullptr; }

  // The next entry: NO_ERROR with `entry` filled; ERROR_NO_MORE_ITEMS at the normal end;
  // any other code is the failure that ended the container (the same on every later call).
  // A provider that keeps answering "success, no entry" has the buffer doubled up to the
  // cap and then the container given up (ERROR_MORE_DATA).
  DWORD Next(NetEntry& entry);

  // Bytes of the buffer now in use (it keeps its size for the rest of the container).
  DWORD BufferBytes() const { return bufferBytes_; }

 private:
  DWORD Fetch();
  void Close();

  HANDLE handle_ = nullptr;
  std::vector<uint64_t> buffer_;  // 8-byte aligned for the NETRESOURCEW array
  DWORD bufferBytes_ = 0;
  std::deque<NetEntry> ready_;
  DWORD end_ = NO_ERROR;
};

}  // namespace tallix::net
