/*
 * Checks how two trees of hosts, classes, properties and lines are compared. Small trees are built
 * in memory and given to CompareTrees, which returns hosts added and removed, line changes grouped
 * by property, and totals. The last test feeds the newer tree to TreeComparison one host at a time
 * and requires the same result as the comparison in one go. That holds only if the turn of hosts
 * sharing a name is remembered from one part to the next.
 */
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
  // Lines found on both sides cancel out first, one for one; what is left pairs up in order. With
  // a, b, x before and x, c, d, e after, x cancels, a becomes c, b becomes d, and e is left over
  // as added.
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
    // Flattened so that a case without differences simply gives an empty list, with no property
    // looked up by index.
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
      // A comparison adds 0 or 1, so these recount the listed lines by kind; the totals in the
      // result must agree with the list.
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
  // The one old twin pairs with the first new twin, so the second counts as added, listed in the
  // new tree's order.
  EXPECT_EQ(changes.hostsAdded, (std::vector<std::string>{"new", "twin"}));
  EXPECT_EQ(changes.hostsRemoved, (std::vector<std::string>{"old"}));
  EXPECT_TRUE(changes.properties.empty());
}

TEST(TreeChanges, NewTreeGivenAHostAtATimeFindsTheSame) {
  // Twins whose turns span parts, one with a changed line; hosts in another order; a host gone.
  TTallix before, after;
  const char* oldHosts[] = {"twin", "a", "twin", "gone", "b"};
  const char* newHosts[] = {"b", "twin", "new", "twin", "a", "twin"};
  for (const char* name : oldHosts) {
    TItem* item = AddClass(*AddHost(before, {.name = name}), {.name = "C"});
    // The host is already in the tree when the count is taken, so its line ends in its position
    // from 1: twin1, a2, twin3, gone4, b5.
    AddValue(*item, {.name = "P", .values = {std::string(name) + std::to_string(before.ChildCount())}});
  }
  for (const char* name : newHosts) {
    // The second twin keeps its line (3), the first changes its (1 -> 2).
    const int n = std::string(name) == "twin" ? (after.ChildCount() == 1 ? 2 : 3) : 0;
    const std::string line = n ? "twin" + std::to_string(n)
                               : std::string(name) + (std::string(name) == "a" ? "2" : "5");
    TItem* item = AddClass(*AddHost(after, {.name = name}), {.name = "C"});
    AddValue(*item, {.name = "P", .values = {line}});
  }
  const TreeChanges whole = CompareTrees(before, after);
  TreeComparison parts(before);
  for (const TContainer* host : after.Children()) {
    // Each part is a tree of its own with a single host, so the comparison cannot see from the
    // part alone which twin it was given.
    TTallix part;
    THost* copy = AddHost(part, {.name = host->Name});
    TItem* item = AddClass(*copy, {.name = "C"});
    AddValue(*item, {.name = "P", .values = {std::string(host->Child(0)->Child(0)->Values[0])}});
    parts.Add(part);
  }
  // Only after the last part is it known that "gone" never came, so removed hosts can be settled
  // no earlier than here.
  const TreeChanges given = parts.Finish();
  EXPECT_EQ(whole.hostsAdded, (std::vector<std::string>{"new", "twin"}));
  EXPECT_EQ(whole.hostsRemoved, (std::vector<std::string>{"gone"}));
  // Only twin1 against twin2 differs. The third twin is an added host, and its line is not listed
  // as a property change as well.
  ASSERT_EQ(whole.properties.size(), 1u);
  EXPECT_EQ(whole.properties[0].host, "twin");
  EXPECT_EQ(given.hostsAdded, whole.hostsAdded);
  EXPECT_EQ(given.hostsRemoved, whole.hostsRemoved);
  EXPECT_EQ(ChangesText(given), ChangesText(whole));
}

}  // namespace
}  // namespace tallix
