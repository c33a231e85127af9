#include "store/names.h"

#include "base/error.h"
#include "files/file_errors.h"
#include "text/cp1251.h"

namespace tallix::store {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kClasses[] = {"TContainer", "TValue", "TItem", "THost", "TTallix"};

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // as the stream writer spells them, nearly always
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool IsIdent(std::string_view s) {
  if (s.empty() || !IsLetter(s[0])) return false;
  for (char c : s)
    if (!IsLetter(c) && !IsDigit(c)) return false;
  return true;
}

std::string_view KnownClassName(std::string_view name) {
  for (std::string_view c : kClasses)
    if (SameText(c, name)) return c;
  return {};
}

std::string ComponentNameFromStream(std::string_view bytes) {
  if (!bytes.empty() && !IsIdent(bytes))
    throw EReadError(Format("'%s' is not a valid component name", {NameForMessage(bytes)}));
  return std::string(bytes);
}

std::string NameForMessage(std::string_view bytes) { return Cp1251ToUtf8(bytes); }

}  // namespace tallix::store
