#include "survey/wmi.h"

#include <string_view>

namespace tallix::wmi {

bool IsLocalHostName(const std::string& name) {
  if (name == "." || name == "127.0.0.1") return true;
  // Only ASCII letters can upper-case to "LOCALHOST" (as in code page 1251).
  static constexpr std::string_view kLocalhost = "LOCALHOST";
  if (name.size() != kLocalhost.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kLocalhost[i]) return false;
  }
  return true;
}

}  // namespace tallix::wmi
