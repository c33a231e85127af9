/*
 * Checks the container tree: ownership and order of children, lookup by name, which type may move
 * under which, and the snapshot of values taken before they change. It also covers the initial
 * state of the root and the pool that shares equal texts. Add returns a plain pointer into a tree
 * that keeps ownership, so such a pointer is good only until its container is removed or cleared.
 */
#include "model/container.h"

#include <gtest/gtest.h>

#include "model/tallix.h"

namespace tallix {
namespace {

TEST(Container, OwnerKeepsChildrenInCreationOrderAndDestroysThem) {
  TTallix root;
  auto* a = root.Add<THost>();
  auto* b = root.Add<THost>();
  auto* c = root.Add<THost>();
  b->Add<TItem>()->Add<TValue>();
  EXPECT_EQ(root.Children(), (std::vector<TContainer*>{a, b, c}));
  EXPECT_TRUE(root.Remove(b));  // takes its class and value with it
  EXPECT_EQ(root.Children(), (std::vector<TContainer*>{a, c}));
  THost stranger;
  // A container that is not a child, or null, is refused and the count stays at 2.
  EXPECT_FALSE(root.Remove(&stranger));
  EXPECT_FALSE(root.Remove(nullptr));
  EXPECT_EQ(root.ChildCount(), 2);
  root.Clear();
  EXPECT_EQ(root.ChildCount(), 0);
}

TEST(Container, IndexOfNameIsCaseSensitive) {
  TItem item;
  (item.Add<TValue>())->Name = "Caption";
  (item.Add<TValue>())->Name = "Version";
  (item.Add<TValue>())->Name = "Version";
  // With duplicate names the first match wins: 1, not 2.
  EXPECT_EQ(IndexOfName(item, "Version"), 1);
  EXPECT_EQ(IndexOfName(item, "version"), -1);
  EXPECT_EQ(IndexOfName(item, ""), -1);
}

TEST(Container, ParentRule) {
  TTallix root;
  THost host;
  TItem item;
  TValue value;
  TContainer plain;
  struct Case {
    // References keep the real type of each object; copies would be sliced to TContainer and all
    // follow its rule.
    const TContainer& child;
    const TContainer& enclosing;
    bool moves;
  } cases[] = {
      {value, item, true}, {value, host, false}, {item, host, true},   {item, root, false},
      {host, root, true},  {host, item, false},  {plain, value, true}, {root, host, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.child.MovesUnder(c.enclosing), c.moves)
        << c.child.ClassName() << " in " << c.enclosing.ClassName();
  // A class already under a host stays where it is.
  TItem* owned = host.Add<TItem>();
  THost other;
  // The pair of item and host that moved in the table is refused here, since this item already has
  // a parent.
  EXPECT_FALSE(owned->MovesUnder(other));
}

TEST(Container, SnapshotCopiesValuesThreeLevelsDown) {
  TTallix root;
  auto* v = root.Add<THost>()->Add<TItem>()->Add<TValue>();
  v->Values.Add("one", 7);
  SnapshotValues(root);
  ASSERT_EQ(v->LastValues.Count(), 1);
  EXPECT_EQ(v->LastValues.Hash(0), 7u);
  v->Values.Clear();
  // The second snapshot replaces the first, so an emptied list leaves no old lines behind.
  SnapshotValues(root);
  EXPECT_EQ(v->LastValues.Count(), 0);
}

TEST(Tallix, InitialState) {
  TTallix root;
  EXPECT_EQ(root.Limit, -1);
  EXPECT_EQ(root.NextHost, 0);
  EXPECT_FALSE(root.OnCode());  // the store layer assigns its codec
  // The length 4 is needed to compare the closing NUL too; a plain C string would end after three
  // characters.
  EXPECT_EQ(std::string(root.Header.Signature.data(), 4), std::string("TLX\0", 4));
  EXPECT_EQ(root.Header.Version, 1);
  EXPECT_EQ(std::string(root.Header.Comment.data() + 12, 4), std::string(4, '\0'));
  EXPECT_FALSE(root.Active());
  TContainer plain;
  EXPECT_FALSE(plain.OnCode());
}

// Equal texts come back as one shared text, whatever came between them; texts that meet in
// the pool's short memory of recent ones (same length, first and last byte) stay apart.
TEST(TextPool, GivesOneTextForEqualTextsAndNeverAnother) {
  TextPool pool;
  const std::vector<std::string> texts = {
      "Property1", "PrXperty1", "Property1", "host0", "hXst0",
      "host0",     "PrXperty1", "a",         "a",     std::string(300, 'x')};
  std::vector<TText> got;
  for (const std::string& t : texts) got.push_back(pool.Get(t));
  for (size_t i = 0; i < texts.size(); ++i) {
    // Catches a pool that hands out a near match, such as "Property1" for "PrXperty1": both have
    // nine characters, starting with P and ending with 1.
    EXPECT_EQ(got[i].str(), texts[i]) << i;
    for (size_t j = 0; j < i; ++j) {
      if (texts[i] == texts[j] && texts[i].size() <= TextPool::kLongest) {
        // Comparing addresses shows that the text is shared and not just equal.
        EXPECT_EQ(got[i].data(), got[j].data()) << i << " " << j;
      }
    }
  }
  EXPECT_TRUE(pool.Get("").empty());
}

}  // namespace
}  // namespace tallix
