#include "model/hash.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

#include "model/container.h"
#include "model/item_lines.h"
#include "text/cp1251.h"

namespace tallix {
namespace {

TEST(StrHash, KnownValues) {
  EXPECT_EQ(StrHash(""), 0u);
  EXPECT_EQ(StrHash("a"), 101u);
  EXPECT_EQ(StrHash("abc"), 2235u);
  EXPECT_EQ(StrHash("abc0"), 9244u);
  // Computed over code page 1251: "Я" is the byte 0xDF.
  EXPECT_EQ(StrHash("Я"), 1u * 4 + 0xDF);
  // Only the last 16 bytes matter: the fault the line comparison guards against.
  EXPECT_EQ(StrHash("x0123456789abcdef"), StrHash("y0123456789abcdef"));
}

// The hash in one pass over the UTF-8 text is the rule over its code page 1251 bytes: seeded
// with their count, h * 4 + byte for each (a character code page 1251 lacks counting as '?').
TEST(StrHash, OnePassAgreesWithTheRuleOverTheBytes) {
  auto rule = [](std::string_view text) {
    const std::string bytes = Utf8ToCp1251(text);
    auto h = static_cast<uint32_t>(bytes.size());
    for (unsigned char b : bytes) h = h * 4 + b;
    return h;
  };
  for (std::string_view text :
       {"", "a", "Intel(R) Core(TM) i7", "Дисковый накопитель", "Диск ✓ ok", "€ 10", "\xFF\xFE bad",
        "cut \xD0", "\xE2\x82", "x0123456789abcdefghijklmnop", "кириллица длиннее шестнадцати букв",
        "abcd", "abcde", "abcЯdefgh", "aЯbcdefghi", "abcdefgh\xD0", "ab\xE2\x82\xAC" "cdefgh"})
    EXPECT_EQ(StrHash(text), rule(text)) << text;
}

TEST(UniqueStrHash, SkipsTakenHashes) {
  TStrings list;
  list.Add("abc", 2235);
  EXPECT_EQ(UniqueStrHash("abc", list), 9244u);
  list.Add("abc", 9244);
  EXPECT_EQ(UniqueStrHash("abc", list), StrHash("abc1"));
  // The suffix goes onto the text itself, never onto the previous candidate.
  EXPECT_NE(UniqueStrHash("abc", list), StrHash("abc01"));
  // 0 is never given, as after loading: the empty text gets StrHash("0").
  EXPECT_EQ(UniqueStrHash("", TStrings()), 52u);
}

TEST(AfterLoading, DuplicatedLinesGetDistinctHashes) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<uint32_t> hashes;
  } cases[] = {
      {{"", ""}, {52, 53}},  // 0 is always taken while loading
      {{"x", "x"}, {StrHash("x"), StrHash("x0")}},
      {{"x", "x", "x"}, {StrHash("x"), StrHash("x0"), StrHash("x1")}},
      {{"a", "b"}, {101, 102}},
  };
  for (const auto& c : cases) {
    TValue v;
    v.Values.SetTexts(c.lines);
    v.AfterLoading();
    ASSERT_EQ(v.Values.Count(), static_cast<int>(c.hashes.size()));
    for (int i = 0; i < v.Values.Count(); ++i) EXPECT_EQ(v.Values.Hash(i), c.hashes[i]) << i;
    EXPECT_EQ(v.LastValues.Count(), v.Values.Count());
    for (int i = 0; i < v.Values.Count(); ++i) EXPECT_EQ(LineMark(i, v), kUnchanged);
  }
}

// The after-loading rule written out literally: the text, then its first hundred suffixed
// candidates, then every value upwards from the next candidate, each looked up among the
// hashes given so far.
std::vector<uint32_t> ReferenceHashes(const std::vector<std::string>& lines) {
  std::vector<uint32_t> hashes;
  std::set<uint32_t> taken = {0};
  for (const std::string& line : lines) {
    uint32_t h = StrHash(line);
    int n = 0;
    for (; taken.count(h) && n < 100; ++n) h = StrHash(line + std::to_string(n));
    if (taken.count(h)) h = StrHash(line + "100");
    while (taken.count(h)) ++h;  // 0 is taken: a wrap goes on from 1
    taken.insert(h);
    hashes.push_back(h);
  }
  return hashes;
}

TEST(AfterLoading, AgreesWithTheRuleWrittenOutOnManyDuplicates) {
  for (int count : {600, 6000}) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
      lines.push_back(i % 3 == 0 ? "same" : i % 3 == 1 ? "" : "Ё" + std::to_string(i % 7));
    TValue v;
    v.Values.SetTexts(lines);
    v.AfterLoading();
    const auto expected = ReferenceHashes(lines);
    for (int i = 0; i < v.Values.Count(); ++i) ASSERT_EQ(v.Values.Hash(i), expected[i]) << i;
  }
}

TEST(UniqueStrHash, AppendingAgreesWithLoadingFarBeyondTheSuffixes) {
  // The survey appends line by line, the store recomputes after loading: the hashes must be
  // the same, or equal values show as changed in the first survey after a start.
  std::vector<std::string> lines;
  for (int i = 0; i < 5000; ++i) lines.push_back(i % 5 == 0 ? "other" : "same");
  TStrings appended;
  for (const auto& l : lines) appended.Add(l, UniqueStrHash(l, appended));
  TValue loaded;
  loaded.Values.SetTexts(lines);
  loaded.AfterLoading();
  const auto expected = ReferenceHashes(lines);
  for (int i = 0; i < appended.Count(); ++i) {
    ASSERT_EQ(appended.Hash(i), expected[i]) << i;
    ASSERT_EQ(loaded.Values.Hash(i), expected[i]) << i;
  }
}

TEST(AfterLoading, ManyEqualLinesAllGetDistinctHashes) {
  // The time this takes is measured by the benchmark (BM_AfterLoadingEqualLines).
  TValue v;
  v.Values.SetTexts(std::vector<std::string>(100000, "same"));
  v.AfterLoading();
  EXPECT_EQ(v.Values.Hash(0), StrHash("same"));
  EXPECT_EQ(v.Values.Hash(1), StrHash("same0"));
  std::unordered_set<uint32_t> seen;
  for (int i = 0; i < v.Values.Count(); ++i) EXPECT_TRUE(seen.insert(v.Values.Hash(i)).second) << i;
}

// Appends lines as the survey does.
void Survey(TValue& v, const std::vector<std::string>& lines) {
  v.LastValues.Assign(v.Values);
  v.Values.Clear();
  for (const auto& l : lines) v.Values.Add(l, UniqueStrHash(l, v.Values));
}

TEST(LineMark, ComparesWithTheLinesBeforeTheSurvey) {
  struct Case {
    std::vector<std::string> before, after;
    std::vector<int> marks;
  } cases[] = {
      {{"a", "b"}, {"a", "c", "d"}, {kUnchanged, kChanged, kAdded}},
      {{"x"}, {"x", "x"}, {kUnchanged, kAdded}},
      {{"p", "q"}, {"q", "p"}, {kUnchanged, kUnchanged}},  // moved, not changed
      {{}, {"n"}, {kAdded}},
      // Same last 16 bytes, so the same hash: the text tells them apart.
      {{"x0123456789abcdef"}, {"y0123456789abcdef"}, {kChanged}},
  };
  for (const auto& c : cases) {
    TValue v;
    Survey(v, c.before);
    Survey(v, c.after);
    for (size_t i = 0; i < c.marks.size(); ++i)
      EXPECT_EQ(LineMark(static_cast<int>(i), v), c.marks[i]) << c.after[i];
  }
}

TEST(LineMark, LinesReadFromTheStoreAndFoundAgainAreUnchanged) {
  // Loading takes 0 for the empty text; the survey's hashes must agree, or an empty value
  // shows as changed in the first survey after every start.
  const std::vector<std::vector<std::string>> cases = {
      {""}, {"", ""}, {"0", ""}, {"", "x", ""}, {"a", "a"}};
  for (const auto& lines : cases) {
    TValue v;
    v.Values.SetTexts(lines);
    v.AfterLoading();
    Survey(v, lines);
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(LineMark(static_cast<int>(i), v), kUnchanged) << lines.size() << " lines, " << i;
  }
}

TEST(ItemLines, GroupsLinesByInstance) {
  struct Case {
    std::vector<std::vector<std::string>> values;  // captions A, B, C ...
    std::vector<std::string> lines;
  } cases[] = {
      {{{"a0", "a1"}, {}, {"c0", "c1", "c2"}},
       {"A: a0", "C: c0", "", "A: a1", "C: c1", "", "C: c2"}},
      // Properties that run out keep the order of those that go on.
      {{{"a0"}, {"b0", "b1", "b2"}, {"c0", "c1"}, {"d0"}},
       {"A: a0", "B: b0", "C: c0", "D: d0", "", "B: b1", "C: c1", "", "B: b2"}},
      {{{}}, {}},
  };
  for (const auto& c : cases) {
    TItem item;
    for (size_t i = 0; i < c.values.size(); ++i) {
      auto* v = item.Add<TValue>();
      v->Caption = std::string(1, static_cast<char>('A' + i));
      v->Values.SetTexts(c.values[i]);
      v->AfterLoading();
    }
    std::vector<std::string> texts;
    for (const auto& l : ItemLines(item)) texts.push_back(l.text);
    EXPECT_EQ(texts, c.lines);
  }
}

}  // namespace
}  // namespace tallix
