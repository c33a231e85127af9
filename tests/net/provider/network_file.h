#pragma once
// The neighbourhood of the test network provider, as a test writes it: UTF-8, one resource a
// line, two blanks of indent a level, fields separated by tabs:
//
//   KIND <tab> REMOTE NAME [<tab> COMMENT [<tab> FLAGS]]
//
// KIND is domain, server, share, group or generic (domains, servers and groups are
// containers). A line "network <tab> <tab> <tab> FLAGS" at the top sets the flags of the
// provider's own top level. FLAGS, blank-separated, act on enumerating the container's
// children: "denied" (opening it is refused), "fail-after=N" (an error after N entries),
// "delay=MS" (each enumeration call waits first), "no-entry" (every call answers success
// with no entry, as Wine's ANSI path does). Lines starting with '#' and blank lines are skipped.
#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tallix::test_np {

struct Node {
  DWORD displayType = RESOURCEDISPLAYTYPE_GENERIC;
  DWORD usage = 0;
  std::wstring remoteName;
  std::wstring comment;
  bool denied = false;
  int failAfter = -1;  // -1: never
  DWORD delayMs = 0;
  bool noEntry = false;
  std::vector<size_t> children;
};

struct Network {
  std::vector<Node> nodes;  // nodes[0] is the provider's top level
  std::map<std::wstring, size_t> byName;
};

// Never fails: a line it cannot read is skipped.
Network ParseNetwork(std::string_view utf8);

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace tallix::test_np
