#pragma once
// The one base of every failure the program reports: a UTF-8 message and the name of
// the failure's kind (shown by the worker's error box, "... exception class %s ...").
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallix {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  virtual std::string_view ClassName() const { return "Exception"; }
};

// Declares a failure kind: `TALLIX_EXCEPTION(EReadError, Exception)`.
#define TALLIX_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                      \
   public:                                                        \
    using Base::Base;                                             \
    std::string_view ClassName() const override { return #Name; } \
  }

// "%s" placeholders filled in order; the texts keep the platform's wording.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace tallix
