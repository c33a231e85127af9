/*
 * Turns the text of a test neighbourhood into a tree of nodes held in one vector, and converts
 * strings between UTF-8 and UTF-16. ParseNetwork cuts the text into lines and the lines into
 * fields with Split, lets KindOf and ReadFlags fill each node, and uses the indent to find its
 * parent. Nodes refer to their children by index, because pointers would not survive the growth of
 * the vector.
 */
#include "network_file.h"

#include <cstdlib>

namespace tallix::test_np {
namespace {

// Keeps empty parts and returns at least one part, even for empty text, so fields[0] can be read
// unchecked. The parts are views into `text` and live no longer than it does.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Leaves `node` untouched when the kind is unknown.
bool KindOf(std::string_view kind, Node& node) {
  struct Kind {
    std::string_view name;
    DWORD displayType, usage;
  };
  static constexpr Kind kKinds[] = {
      {"domain", RESOURCEDISPLAYTYPE_DOMAIN, RESOURCEUSAGE_CONTAINER},
      {"server", RESOURCEDISPLAYTYPE_SERVER, RESOURCEUSAGE_CONTAINER},
      {"share", RESOURCEDISPLAYTYPE_SHARE, RESOURCEUSAGE_CONNECTABLE},
      {"group", RESOURCEDISPLAYTYPE_GROUP, RESOURCEUSAGE_CONTAINER},
      {"generic", RESOURCEDISPLAYTYPE_GENERIC, RESOURCEUSAGE_CONTAINER},
  };
  for (const Kind& k : kKinds)
    if (k.name == kind) {
      node.displayType = k.displayType;
      node.usage = k.usage;
      return true;
    }
  return false;
}

void ReadFlags(std::string_view flags, Node& node) {
  for (std::string_view flag : Split(flags, ' ')) {
    // Copied into a string because atoi needs a terminator. "fail-after=3" gives "3"; a flag
    // without '=' gives an empty value.
    const std::string value(
        flag.substr(flag.find('=') == std::string_view::npos ? flag.size() : flag.find('=') + 1));
    if (flag == "denied") node.denied = true;
    if (flag == "no-entry") node.noEntry = true;
    if (flag.starts_with("fail-after=")) node.failAfter = std::atoi(value.c_str());
    if (flag.starts_with("delay=")) node.delayMs = static_cast<DWORD>(std::atoi(value.c_str()));
  }
}

}  // namespace

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The first call measures, the second fills. With an explicit length the count includes no
  // terminator. Empty input returns earlier because the API rejects a length of 0.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                      nullptr, nullptr);
  return utf8;
}

Network ParseNetwork(std::string_view utf8) {
  Network net;
  net.nodes.emplace_back();     // the top level
  std::vector<size_t> path{0};  // path[d]: the open container at depth d
  for (std::string_view line : Split(utf8, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    line.remove_prefix(indent);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> fields = Split(line, '\t');
    if (fields[0] == "network") {
      if (fields.size() > 3) ReadFlags(fields[3], net.nodes[0]);
      continue;
    }
    Node node;
    if (fields.size() < 2 || !KindOf(fields[0], node)) continue;
    // Depth 0 is the top level, so an unindented line has depth 1 and four blanks give 4 / 2 + 1 =
    // 3.
    const size_t depth = indent / 2 + 1;
    if (depth > path.size()) continue;  // deeper than its parent allows
    node.remoteName = WideFromUtf8(fields[1]);
    if (fields.size() > 2) node.comment = WideFromUtf8(fields[2]);
    if (fields.size() > 3) ReadFlags(fields[3], node);
    const size_t index = net.nodes.size();
    // emplace keeps the first node of a repeated name; later ones are still listed under their
    // parents. It must run before the node is moved away.
    net.byName.emplace(node.remoteName, index);
    net.nodes.push_back(std::move(node));
    // Closes containers at this depth or below, leaving the parent last. With path {0, 1, 2}, a
    // line at depth 2 cuts it to {0, 1}, joins the children of node 1, and is then pushed as the
    // open node.
    path.resize(depth);
    net.nodes[path.back()].children.push_back(index);
    path.push_back(index);
  }
  return net;
}

}  // namespace tallix::test_np
