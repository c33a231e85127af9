/*
 * Turns the text of an address field into a list of addresses or a single name, trying the forms
 * in a fixed order: CIDR block, dashed range, IPv4 address, IPv6 address, host name. IPv4 text
 * becomes a 32-bit number with the first octet on top, so that masks, comparison and counting are
 * plain arithmetic, and is then written out again as dotted text. A form once recognised is not
 * retried as another: its parser returns the list or throws EAddressRangeError.
 */
#include "net/address_range.h"

#include <cstdint>
#include <optional>

namespace tallix::net {

namespace {

constexpr std::string_view kForms =
    "Ожидается адрес или имя компьютера, диапазон вида 192.168.1.1-192.168.1.254 "
    "или блок вида 192.168.1.0/24.";
constexpr int kMinPrefix = 16;  // 2^(32-16) = kMaxRangeAddresses
constexpr size_t kMaxNameLength = 253;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

[[noreturn]] void Fail(std::string_view pattern, std::initializer_list<std::string_view> args) {
  throw EAddressRangeError(Format(pattern, args));
}

// A decimal number without leading zeros ("0" itself is fine), at most `max`.
std::optional<uint32_t> ParseDecimal(std::string_view s, uint32_t max) {
  // Ten digits are enough for a uint32_t and cannot overflow the 64-bit sum, so the comparison
  // with max can wait until after the loop. "007" is refused, "0" passes.
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > max) return std::nullopt;
  return static_cast<uint32_t>(v);
}

// Digits and dots only: what the user meant as an IPv4 address, valid or not.
bool LooksNumeric(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c) && c != '.') return false;
  return true;
}

std::optional<uint32_t> ParseIpv4(std::string_view s) {
  uint32_t value = 0;
  for (int octet = 0; octet < 4; ++octet) {
    const size_t dot = s.find('.');
    const std::string_view part = octet == 3 ? s : s.substr(0, dot);
    if (octet < 3 && dot == std::string_view::npos) return std::nullopt;
    const auto v = ParseDecimal(part, 255);
    if (!v) return std::nullopt;
    value = value << 8 | *v;
    if (octet < 3) s.remove_prefix(dot + 1);
  }
  return value;
}

uint32_t Ipv4OrFail(std::string_view s) {
  const auto v = ParseIpv4(s);
  if (!v) Fail("Неверный адрес \"%s\": ожидаются четыре числа от 0 до 255 через точку.", {s});
  return *v;
}

std::string Ipv4Text(uint32_t a) {
  return std::to_string(a >> 24) + '.' + std::to_string(a >> 16 & 255) + '.' +
         std::to_string(a >> 8 & 255) + '.' + std::to_string(a & 255);
}

std::vector<std::string> Expand(uint32_t first, uint32_t last, std::string_view text) {
  const uint64_t count = uint64_t{last} - first + 1;
  if (count > kMaxRangeAddresses)
    Fail("Диапазон \"%s\" содержит %s адресов, а проверить за раз можно не больше 65536.",
         {text, std::to_string(count)});
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(count));
  for (uint64_t a = first; a <= last; ++a) out.push_back(Ipv4Text(static_cast<uint32_t>(a)));
  return out;
}

std::vector<std::string> ParseCidr(std::string_view text, size_t slash) {
  const std::string_view address = Trim(text.substr(0, slash));
  const std::string_view prefixText = Trim(text.substr(slash + 1));
  const uint32_t base = Ipv4OrFail(address);
  const auto prefix = ParseDecimal(prefixText, 32);
  if (!prefix) Fail("Неверная длина префикса \"/%s\": ожидается число от 16 до 32.", {prefixText});
  if (*prefix < kMinPrefix)
    Fail("Блок \"%s\" содержит %s адресов, а проверить за раз можно не больше 65536.",
         {text, std::to_string(uint64_t{1} << (32 - *prefix))});
  // Shifting the ones right by the prefix leaves the host bits, and the inversion gives the
  // network mask: /24 gives 0xFFFFFF00. A /32 is set apart because shifting a 32-bit value by 32
  // is undefined.
  const uint32_t mask = *prefix == 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> *prefix);
  uint32_t first = base & mask;
  uint32_t last = first | ~mask;
  // The network and broadcast addresses are no hosts; /31 links have neither (RFC 3021).
  if (*prefix <= 30) {
    ++first;
    --last;
  }
  return Expand(first, last, text);
}

std::vector<std::string> ParseDashRange(std::string_view text, size_t dash) {
  const std::string_view left = Trim(text.substr(0, dash));
  const std::string_view right = Trim(text.substr(dash + 1));
  const uint32_t first = Ipv4OrFail(left);
  uint32_t last = 0;
  if (right.find('.') == std::string_view::npos && !right.empty()) {
    // "192.168.1.10-20": the right side replaces the last octet.
    const auto octet = ParseDecimal(right, 255);
    if (!octet)
      Fail("Неверный конец диапазона \"%s\": ожидается число от 0 до 255 или адрес.", {right});
    last = (first & 0xFFFFFF00u) | *octet;
  } else {
    last = Ipv4OrFail(right);
  }
  if (last < first)
    Fail("Диапазон \"%s\" перевёрнут: его начало %s больше конца %s.",
         {text, Ipv4Text(first), Ipv4Text(last)});
  return Expand(first, last, text);
}

// Colon-separated hex groups with at most one "::", optionally ending in an IPv4 address.
bool IsIpv6(std::string_view s) {
  if (s.size() < 2 || s.size() > 45) return false;
  // The second search starts one character into the gap, so it finds overlapping pairs too: ":::"
  // counts as two gaps and is refused.
  const size_t gap = s.find("::");
  if (gap != std::string_view::npos && s.find("::", gap + 1) != std::string_view::npos)
    return false;
  int groups = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ':') {
      if (i == gap) {
        i += 2;
        continue;
      }
      if (i == 0 || i + 1 == s.size()) return false;  // a lone leading or trailing colon
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && s[end] != ':') ++end;
    const std::string_view group = s.substr(i, end - i);
    if (end == s.size() && group.find('.') != std::string_view::npos) {
      if (!ParseIpv4(group)) return false;
      groups += 2;
    } else {
      if (group.size() > 4) return false;
      for (char c : group)
        if (!IsHexDigit(c)) return false;
      ++groups;
    }
    i = end;
  }
  // Without a gap all eight groups must be written. With one, at most seven may be, as the gap
  // stands for at least one: "fe80::1" has 2, "::" has 0.
  return gap == std::string_view::npos ? groups == 8 : groups <= 7;
}

// A host name as DNS or NetBIOS know it: labels of letters, digits, "-" and "_" (and any
// non-ASCII letter, which the resolver takes as an international name) between dots; a label
// neither begins nor ends with "-".
bool IsHostName(std::string_view s) {
  if (s.empty() || s.size() > kMaxNameLength) return false;
  if (s.back() == '.') s.remove_suffix(1);  // a fully qualified name's root
  size_t begin = 0;
  // The <= lets an empty last label be seen: "a.." loses one dot above and then fails on the empty
  // label after the other. The last pass sets begin to size + 1, which ends the loop.
  while (begin <= s.size()) {
    size_t end = s.find('.', begin);
    if (end == std::string_view::npos) end = s.size();
    const std::string_view label = s.substr(begin, end - begin);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label) {
      if (!IsAsciiLetter(c) && !IsDigit(c) && c != '-' && c != '_' &&
          static_cast<unsigned char>(c) < 0x80)
        return false;
    }
    begin = end + 1;
  }
  return true;
}

}  // namespace

std::vector<std::string> ParseAddressRange(std::string_view text) {
  const std::string_view t = Trim(text);
  if (t.empty()) Fail("Не задан диапазон адресов. %s", {kForms});
  if (const size_t slash = t.find('/'); slash != std::string_view::npos) return ParseCidr(t, slash);
  if (const size_t dash = t.find('-'); dash != std::string_view::npos) {
    // "srv-01" and "2019-srv" are names; a range starts with a dotted address.
    const std::string_view left = Trim(t.substr(0, dash));
    if (LooksNumeric(left) && left.find('.') != std::string_view::npos)
      return ParseDashRange(t, dash);
  }
  // Digits and dots must form a valid address here and are not tried as a host name, which they
  // could pass: "192.168.1" is an error, not a name.
  if (LooksNumeric(t)) return {Ipv4Text(Ipv4OrFail(t))};
  if (t.find(':') != std::string_view::npos) {
    if (IsIpv6(t)) return {std::string(t)};
    Fail("Неверный адрес IPv6 \"%s\".", {t});
  }
  if (IsHostName(t)) return {std::string(t)};
  Fail("Неверный диапазон адресов \"%s\". %s", {t, kForms});
}

}  // namespace tallix::net
