#pragma once
// Holds a SAFEARRAY's data locked for reading; unlocks on destruction.
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include "platform/com_error.h"

namespace tallix::platform {

class SafeArrayAccess {
 public:
  explicit SafeArrayAccess(SAFEARRAY* array) : array_(array) {
    CheckHr(SafeArrayAccessData(array_, &data_), "SafeArrayAccessData");
  }
  ~SafeArrayAccess() {
    if (array_) SafeArrayUnaccessData(array_);
  }
  SafeArrayAccess(SafeArrayAccess&& other) noexcept : array_(other.array_), data_(other.data_) {
    other.array_ = nullptr;
  }
  SafeArrayAccess& operator=(SafeArrayAccess&&) = delete;
  SafeArrayAccess(const SafeArrayAccess&) = delete;
  SafeArrayAccess& operator=(const SafeArrayAccess&) = delete;

  const void* Data() const { return data_; }

 private:
  SAFEARRAY* array_;
  void* data_ = nullptr;
};

}  // namespace tallix::platform
