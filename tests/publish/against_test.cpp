#include "publish/against.h"

#include <gtest/gtest.h>

#include "model/hash.h"
#include "tree_builder.h"

namespace tallix::publish {
namespace {

using testing::AddClass;
using testing::AddHost;
using testing::AddValue;

std::vector<int> Marks(const TValue& v) {
  std::vector<int> out;
  for (int i = 0; i < v.Values.Count(); ++i) out.push_back(LineMark(i, v));
  return out;
}

TValue* Value(TTallix& root, size_t host, size_t item, size_t property) {
  return static_cast<TValue*>(root.Children()[host]->Children()[item]->Children()[property]);
}

// A store as loaded: its lines before the survey are its lines now, so nothing is marked.
void AddLoadedValue(TItem& item, const std::string& name, const std::vector<std::string>& lines) {
  AddValue(item, {.name = name, .values = lines, .lastValues = lines});
}

TEST(MarkAgainst, MarksTheLinesThatDifferFromTheOlderStore) {
  TTallix old, now;
  for (TTallix* root : {&old, &now}) {
    THost* a = AddHost(*root, {.name = "pc"});
    THost* b = AddHost(*root, {.name = "pc"});
    const bool isNew = root == &now;
    AddLoadedValue(*AddClass(*a, {.name = "Win32_BIOS"}), "Version", {isNew ? "A02" : "A01"});
    TItem* disks = AddClass(*b, {.name = "Win32_LogicalDisk"});
    AddLoadedValue(*disks, "Name",
                   isNew ? std::vector<std::string>{"C:", "D:"} : std::vector<std::string>{"C:"});
    if (isNew) AddLoadedValue(*disks, "Size", {"100"});
  }
  EXPECT_EQ(Marks(*Value(now, 0, 0, 0)), (std::vector<int>{kUnchanged}));
  MarkAgainst(now, old);
  EXPECT_EQ(Marks(*Value(now, 0, 0, 0)), (std::vector<int>{kChanged}));
  // The second host of the name is matched with the second of OLD, not the first.
  EXPECT_EQ(Marks(*Value(now, 1, 0, 0)), (std::vector<int>{kUnchanged, kAdded}));
  EXPECT_EQ(Marks(*Value(now, 1, 0, 1)), (std::vector<int>{kAdded}));
}

}  // namespace
}  // namespace tallix::publish
