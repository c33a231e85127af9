#include "model/host_names.h"

namespace tallix {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool EqualIgnoringLatinCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool IsNumericAddress(std::string_view name) {
  for (char c : name)
    if ((c < '0' || c > '9') && c != '.') return false;
  return true;
}

// The first label of a DNS name; empty for a short name, a numeric address or a name that
// starts with a dot.
std::string_view FirstLabel(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || IsNumericAddress(name)) return {};
  return name.substr(0, dot);
}

bool IsShortName(std::string_view name) {
  return !name.empty() && name.find('.') == std::string_view::npos;
}

}  // namespace

bool SameHostName(std::string_view a, std::string_view b) {
  if (EqualIgnoringLatinCase(a, b)) return true;
  if (IsShortName(a)) return EqualIgnoringLatinCase(a, FirstLabel(b));
  if (IsShortName(b)) return EqualIgnoringLatinCase(b, FirstLabel(a));
  return false;
}

void HostNameSet::Add(std::string_view name) {
  names_.insert(Lowered(name));
  if (const std::string_view label = FirstLabel(name); !label.empty())
    firstLabels_.insert(Lowered(label));
}

bool HostNameSet::Contains(std::string_view name) const {
  const std::string lowered = Lowered(name);
  if (names_.count(lowered)) return true;
  if (IsShortName(name)) return firstLabels_.count(lowered) > 0;
  // A DNS name matches a short name of the set: its first label, which has no dot.
  const std::string_view label = FirstLabel(lowered);
  return !label.empty() && names_.count(std::string(label)) > 0;
}

}  // namespace tallix
