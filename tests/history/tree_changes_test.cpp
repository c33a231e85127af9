#include "history/tree_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tallix.h"
#include "tree_builder.h"

namespace tallix {
namespace {

using testing::AddClass;
using testing::AddHost;
using testing::AddValue;

// One host "pc" with one class and one property holding `lines`.
void OneProperty(TTallix& root, const std::vector<std::string>& lines) {
  THost* pc = AddHost(root, {.name = "pc"});
  TItem* disk = AddClass(*pc, {.name = "Win32_LogicalDisk"});
  AddValue(*disk, {.name = "Name", .values = lines});
}

struct BagCase {
  const char* what;
  std::vector<std::string> before, after;
  std::vector<LineChange> expected;  // changed, then added, then removed
};

TEST(TreeChanges, LinesAreComparedAsABag) {
  using K = LineChange;
  const BagCase cases[] = {
      {"same lines reordered", {"C:", "D:"}, {"D:", "C:"}, {}},
      {"one changed", {"A01"}, {"A02"}, {{K::Changed, "A01", "A02"}}},
      {"a duplicate counts twice", {"C:", "D:", "D:"}, {"C:", "D:"}, {{K::Removed, "D:", ""}}},
      {"first removed pairs with first added",
       {"a", "b", "x"},
       {"x", "c", "d", "e"},
       {{K::Changed, "a", "c"}, {K::Changed, "b", "d"}, {K::Added, "", "e"}}},
      {"property empty before", {}, {"E:"}, {{K::Added, "", "E:"}}},
  };
  for (const BagCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTallix before, after;
    OneProperty(before, c.before);
    OneProperty(after, c.after);
    const TreeChanges changes = CompareTrees(before, after);
    EXPECT_TRUE(changes.hostsAdded.empty());
    EXPECT_TRUE(changes.hostsRemoved.empty());
    std::vector<LineChange> lines;
    for (const PropertyChanges& p : changes.properties) {
      EXPECT_EQ(p.host + "/" + p.item + "/" + p.property, "pc/Win32_LogicalDisk/Name");
      lines.insert(lines.end(), p.lines.begin(), p.lines.end());
    }
    ASSERT_EQ(lines.size(), c.expected.size());
    long long added = 0, removed = 0, changed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].kind, c.expected[i].kind) << i;
      EXPECT_EQ(lines[i].before, c.expected[i].before) << i;
      EXPECT_EQ(lines[i].after, c.expected[i].after) << i;
      added += lines[i].kind == K::Added;
      removed += lines[i].kind == K::Removed;
      changed += lines[i].kind == K::Changed;
    }
    EXPECT_EQ(changes.linesAdded, added);
    EXPECT_EQ(changes.linesRemoved, removed);
    EXPECT_EQ(changes.linesChanged, changed);
  }
}

TEST(TreeChanges, HostsAreMatchedByNameInTurn) {
  TTallix before, after;
  AddHost(before, {.name = "twin"});
  AddHost(before, {.name = "old"});
  AddHost(after, {.name = "twin"});
  AddHost(after, {.name = "new"});
  AddHost(after, {.name = "twin"});
  const TreeChanges changes = CompareTrees(before, after);
  EXPECT_EQ(changes.hostsAdded, (std::vector<std::string>{"new", "twin"}));
  EXPECT_EQ(changes.hostsRemoved, (std::vector<std::string>{"old"}));
  EXPECT_TRUE(changes.properties.empty());
}

}  // namespace
}  // namespace tallix
