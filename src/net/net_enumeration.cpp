#include "net/net_enumeration.h"

#include <cstring>
#include <utility>

namespace tallix::net {
namespace {

constexpr DWORD kAsManyAsFit = 0xFFFFFFFF;

std::wstring Copy(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

NETRESOURCEW View(const NetEntry& e) {
  NETRESOURCEW r{};
  r.dwScope = e.scope;
  r.dwType = e.type;
  r.dwDisplayType = e.displayType;
  r.dwUsage = e.usage;
  // The system reads these only; the entry outlives the call.
  r.lpLocalName = e.localName.empty() ? nullptr : const_cast<wchar_t*>(e.localName.c_str());
  r.lpRemoteName = e.remoteName.empty() ? nullptr : const_cast<wchar_t*>(e.remoteName.c_str());
  r.lpComment = e.comment.empty() ? nullptr : const_cast<wchar_t*>(e.comment.c_str());
  r.lpProvider = e.provider.empty() ? nullptr : const_cast<wchar_t*>(e.provider.c_str());
  return r;
}

}  // namespace

NetEnumeration::NetEnumeration(NetEnumeration&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      buffer_(std::move(other.buffer_)),
      bufferBytes_(std::exchange(other.bufferBytes_, 0)),
      ready_(std::move(other.ready_)),
      end_(other.end_) {}

NetEnumeration& NetEnumeration::operator=(NetEnumeration&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    buffer_ = std::move(other.buffer_);
    bufferBytes_ = std::exchange(other.bufferBytes_, 0);
    ready_ = std::move(other.ready_);
    end_ = other.end_;
  }
  return *this;
}

void NetEnumeration::Close() {
  if (handle_) WNetCloseEnum(std::exchange(handle_, nullptr));
  ready_.clear();
}

DWORD NetEnumeration::Open(const NetEntry* container) {
  Close();
  end_ = NO_ERROR;
  NETRESOURCEW view{};
  if (container) view = View(*container);
  HANDLE h = nullptr;
  const DWORD result =
      WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, container ? &view : nullptr, &h);
  if (result != NO_ERROR) return result;
  handle_ = h;
  return NO_ERROR;
}

DWORD NetEnumeration::Next(NetEntry& entry) {
  if (ready_.empty() && end_ == NO_ERROR) end_ = Fetch();
  if (ready_.empty()) return end_;
  entry = std::move(ready_.front());
  ready_.pop_front();
  return NO_ERROR;
}

// Fills ready_ with the next entries; returns the code that ends the container, or NO_ERROR.
DWORD NetEnumeration::Fetch() {
  if (!handle_) return ERROR_INVALID_HANDLE;
  if (buffer_.empty()) {
    bufferBytes_ = kFirstBufferBytes;
    buffer_.assign((bufferBytes_ + 7) / 8, 0);
  }
  auto grow = [this](DWORD wanted) {
    if (wanted > kBufferCapBytes) return false;
    bufferBytes_ = wanted;
    buffer_.assign((bufferBytes_ + 7) / 8, 0);
    return true;
  };
  for (;;) {
    DWORD count = kAsManyAsFit;
    DWORD size = bufferBytes_;
    const DWORD result = WNetEnumResourceW(handle_, &count, buffer_.data(), &size);
    if (result == ERROR_MORE_DATA) {
      // The size it needs; an answer no larger than what it had is taken as "more".
      const DWORD wanted = size > bufferBytes_ ? size : bufferBytes_ * 2;
      if (!grow(wanted)) return ERROR_MORE_DATA;
      continue;
    }
    if (result != NO_ERROR) return result;
    if (count == 0) {
      // Success with no entry: the entry did not fit and the size needed was not said.
      if (bufferBytes_ >= kBufferCapBytes || !grow(std::min(bufferBytes_ * 2, kBufferCapBytes)))
        return ERROR_MORE_DATA;
      continue;
    }
    const size_t capacity = bufferBytes_ / sizeof(NETRESOURCEW);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(buffer_.data());
    for (DWORD i = 0; i < count && i < capacity; ++i) {
      NETRESOURCEW r;
      std::memcpy(&r, bytes + i * sizeof(NETRESOURCEW), sizeof r);
      NetEntry e;
      e.scope = r.dwScope;
      e.type = r.dwType;
      e.displayType = r.dwDisplayType;
      e.usage = r.dwUsage;
      e.localName = Copy(r.lpLocalName);
      e.remoteName = Copy(r.lpRemoteName);
      e.comment = Copy(r.lpComment);
      e.provider = Copy(r.lpProvider);
      ready_.push_back(std::move(e));
    }
    return NO_ERROR;
  }
}

}  // namespace tallix::net
