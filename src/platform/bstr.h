#pragma once
// Owner of one BSTR: freed on destruction, moved but never copied.
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <string>
#include <string_view>

namespace tallix::platform {

class Bstr {
 public:
  Bstr() = default;
  // An empty text gives a null BSTR, which COM reads as "not given".
  explicit Bstr(std::string_view utf8);
  ~Bstr() { Reset(); }
  Bstr(Bstr&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }
  Bstr& operator=(Bstr&& other) noexcept;
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  BSTR Get() const { return value_; }
  // For out-parameters: frees what was held first.
  BSTR* Out() {
    Reset();
    return &value_;
  }
  std::string ToUtf8() const { return ToUtf8(value_); }
  static std::string ToUtf8(BSTR value);
  // Overwrites the characters before freeing them (passwords).
  void Wipe();
  void Reset();

 private:
  BSTR value_ = nullptr;
};

}  // namespace tallix::platform
