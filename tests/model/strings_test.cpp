/*
 * Checks the list of hashed lines and the set of taken hashes. Lists share their lines after
 * Assign until one changes, and their lookup indexes must follow each change without disturbing
 * the other list. The set is compared with a simple std::set model, then with runs worked out by
 * hand.
 */
#include "model/strings.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "model/taken_hashes.h"

namespace tallix {
namespace {

std::vector<std::string> Texts(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i)
    out.push_back(std::string(s[i]) + "#" + std::to_string(s.Hash(i)));
  return out;
}

TEST(TStrings, AssignedListsShareUntilOneChanges) {
  using Change = void (*)(TStrings&);
  const Change changes[] = {
      [](TStrings& s) { s.Add("c", 3); },  [](TStrings& s) { s.SetHashes({7, 8}); },
      [](TStrings& s) { s.Clear(); },      [](TStrings& s) { s.SetTexts({"z"}); },
      [](TStrings& s) { s.Reserve(100); },
  };
  // Either side may change first, the source or the copy, and the other must keep its lines.
  for (bool changeTheCopy : {false, true}) {
    for (Change change : changes) {
      TStrings a, b;
      a.Add("a", 1);
      a.Add("b", 2);
      b.Assign(a);
      EXPECT_TRUE(b.ContainsLine(2, "b"));  // indexes built on the shared lines
      TStrings& changed = changeTheCopy ? b : a;
      const TStrings& kept = changeTheCopy ? a : b;
      change(changed);
      EXPECT_EQ(Texts(kept), (std::vector<std::string>{"a#1", "b#2"}));
      EXPECT_TRUE(kept.ContainsLine(2, "b"));
      // Hash 3 comes only from the Add change, so finding it here would mean the index is still
      // shared.
      EXPECT_FALSE(kept.ContainsHash(3));
    }
  }
}

TEST(TStrings, IndexesFollowAdd) {
  TStrings s;
  EXPECT_FALSE(s.ContainsHash(5));
  for (uint32_t i = 1; i <= 1000; ++i) {
    s.Add("line" + std::to_string(i), i * 7);
    ASSERT_TRUE(s.ContainsLine(i * 7, "line" + std::to_string(i))) << i;
    ASSERT_FALSE(s.ContainsLine(i * 7, "other")) << i;
    // Hashes are multiples of 7, so one more than a multiple is never present.
    ASSERT_FALSE(s.ContainsHash(i * 7 + 1)) << i;
  }
  s.SetHashes(std::vector<uint32_t>(1000, 9));
  // All 1000 lines now share hash 9, so only the text can pick out line500.
  EXPECT_TRUE(s.ContainsLine(9, "line500"));
  EXPECT_FALSE(s.ContainsHash(7));
}

TEST(TStrings, TextsShareOneBufferAndSurviveGrowth) {
  TStrings s;
  s.Add("");
  s.Add("first", 1);
  for (int i = 0; i < 1000; ++i) s.Add(s[i % 2]);  // from the list's own buffer
  s.Add("");
  s.SetHash(0, 42);
  ASSERT_EQ(s.Count(), 1003);
  EXPECT_EQ(s[0], "");
  EXPECT_EQ(s.Hash(0), 42u);
  EXPECT_EQ(s[1], "first");
  // The loop's first line landed at index 2, so even indexes hold the empty text and odd ones
  // "first".
  for (int i = 2; i < 1002; ++i) ASSERT_EQ(s[i], i % 2 ? "first" : "") << i;
  EXPECT_EQ(s[1002], "");
  EXPECT_TRUE(s.ContainsLine(1, "first"));
  EXPECT_FALSE(s.ContainsLine(42, "first"));
}

// Against a plain set, with runs that cross one another and the top of the range, in tables
// that grow from every size.
TEST(TakenHashes, AgreesWithAPlainSet) {
  std::mt19937 gen(7);
  // The second base wraps: adding up to 599 to UINT32_MAX - 300 passes 0 and ends at 298.
  for (uint32_t base : {100u, UINT32_MAX - 300}) {
    TakenHashes t;
    // Holds 0 from the start, as the real set does, but Count leaves 0 out; hence the size minus
    // one below.
    std::set<uint32_t> plain{0};
    auto firstFree = [&](uint32_t h) {
      if (h == 0) h = 1;
      while (plain.count(h)) h = h == UINT32_MAX ? 1 : h + 1;
      return h;
    };
    for (int i = 0; i < 3000; ++i) {
      const uint32_t h = base + gen() % 600;
      if (gen() % 3 == 0) {
        const uint32_t free = t.FirstFreeFrom(h);
        ASSERT_EQ(free, firstFree(h)) << i;
        t.Take(free);
        plain.insert(free);
      } else {
        t.Take(h);
        plain.insert(h);
      }
      ASSERT_EQ(t.Count(), plain.size() - 1) << i;
      ASSERT_EQ(t.Contains(h + 1), plain.count(h + 1) > 0) << i;
    }
  }
}

TEST(TakenHashes, FirstFreeCrossesRunsAndWraps) {
  TakenHashes t;
  EXPECT_TRUE(t.Contains(0));  // always taken
  EXPECT_EQ(t.FirstFreeFrom(0), 1u);
  for (uint32_t h = 100; h < 200; ++h) t.Take(h);
  for (uint32_t h = 201; h < 300; ++h) t.Take(h);
  EXPECT_EQ(t.FirstFreeFrom(100), 200u);
  EXPECT_EQ(t.FirstFreeFrom(150), 200u);
  t.Take(200);
  EXPECT_EQ(t.FirstFreeFrom(100), 300u);  // the two runs joined
  EXPECT_EQ(t.FirstFreeFrom(99), 99u);
  t.Take(UINT32_MAX);
  t.Take(1);
  // UINT32_MAX, 0 and 1 are all taken, so the search wraps round to 2.
  EXPECT_EQ(t.FirstFreeFrom(UINT32_MAX), 2u);
  t.Take(1);  // again: nothing changes
  // 100 and 99 from the loops, then 200, UINT32_MAX and 1 make 202.
  EXPECT_EQ(t.Count(), 202u);
}

}  // namespace
}  // namespace tallix
