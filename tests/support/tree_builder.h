#pragma once
// Equipment trees for tests, one node per call:
//   THost* host = AddHost(root, {.name = "pc1", .caption = "Сервер", .enabled = true});
//   TItem* bios = AddClass(*host, {.name = "Win32_BIOS", .caption = "BIOS"});
//   AddValue(*bios, {.name = "Version", .caption = "Версия", .values = {"A01"}});
#include <string>
#include <vector>

#include "model/strings.h"
#include "model/tallix.h"

namespace tallix::testing {

// Every member has an initializer, so that a caller may name only what it sets.
struct NodeSpec {
  std::string name{};
  std::string caption{};
  bool enabled = false;
};

struct ValueSpec {
  std::string name{};
  std::string caption{};
  std::vector<std::string> values{};      // this survey's lines
  std::vector<std::string> lastValues{};  // the survey before's lines
  double lastUpdate = 0;
};

THost* AddHost(TTallix& root, const NodeSpec& fields);
TItem* AddClass(THost& host, const NodeSpec& fields);
// The lines carry their change hashes as a survey stores them.
TValue* AddValue(TItem& item, const ValueSpec& fields);

// Appends the lines with their change hashes, as a survey does.
void AddHashedLines(TStrings& list, const std::vector<std::string>& lines);

}  // namespace tallix::testing
