#include "platform/bstr.h"

#include <new>

#include "platform/wide.h"

namespace tallix::platform {

Bstr::Bstr(std::string_view utf8) {
  if (utf8.empty()) return;
  const std::wstring wide = Wide(utf8);
  value_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (!value_) throw std::bad_alloc();
}

Bstr& Bstr::operator=(Bstr&& other) noexcept {
  if (this != &other) {
    Reset();
    value_ = other.value_;
    other.value_ = nullptr;
  }
  return *this;
}

std::string Bstr::ToUtf8(BSTR value) {
  if (!value) return {};
  return Narrow(std::wstring_view(value, SysStringLen(value)));
}

void Bstr::Wipe() {
  if (value_) SecureZeroMemory(value_, SysStringByteLen(value_));
  Reset();
}

void Bstr::Reset() {
  if (value_) SysFreeString(value_);
  value_ = nullptr;
}

}  // namespace tallix::platform
