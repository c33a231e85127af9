#pragma once
// Small helpers shared by the store tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/tallix.h"
#include "scratch_dir.h"
#include "tree_builder.h"

namespace tallix::testing {

// "54 50 46 30" -> the four bytes.
inline std::string Bytes(std::string_view hex) {
  std::string out;
  unsigned v = 0;
  int n = 0;
  for (char c : hex) {
    if (c == ' ') continue;
    v = v * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    if (++n == 2) {
      out += static_cast<char>(v);
      v = 0;
      n = 0;
    }
  }
  return out;
}

inline std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The example tree: one enabled host pc1 "Сервер" with Win32_BIOS "BIOS" holding Version
// "Версия", updated at 2.25, with the one value A01.
inline void BuildExample(TTallix& root) {
  THost* host = AddHost(root, {.name = "pc1", .caption = "Сервер", .enabled = true});
  TItem* bios = AddClass(*host, {.name = "Win32_BIOS", .caption = "BIOS", .enabled = true});
  AddValue(*bios, {.name = "Version", .caption = "Версия", .values = {"A01"}, .lastUpdate = 2.25});
}

inline std::string Exact(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The tree as lines "depth class name|caption|description|enabled|tag|lastupdate|values"
// (values with their hashes), for comparing two trees.
inline void Describe(const TContainer& c, int depth, std::vector<std::string>& out) {
  std::string s = std::string(depth * 2, ' ') + std::string(c.ClassName()) + " " +
                  c.ComponentName() + "|" + c.Name + "|" + c.Caption + "|" + c.Description() + "|" +
                  (c.Enabled ? "1" : "0") + "|" + std::to_string(c.Tag);
  if (c.Kind() == ContainerKind::Value) s += "|" + Exact(static_cast<const TValue&>(c).LastUpdate);
  for (int i = 0; i < c.Values.Count(); ++i)
    s += "|" + std::string(c.Values[i]) + "#" + std::to_string(c.Values.Hash(i));
  out.push_back(s);
  for (const TContainer* child : c.Children()) Describe(*child, depth + 1, out);
}

inline std::vector<std::string> Describe(const TContainer& c) {
  std::vector<std::string> out;
  Describe(c, 0, out);
  return out;
}

}  // namespace tallix::testing
