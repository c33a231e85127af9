#include "model/tree_listing.h"

#include <gtest/gtest.h>

#include "model/hash.h"
#include "model/tallix.h"

namespace tallix {
namespace {

void AddLines(TStrings& list, std::initializer_list<const char*> lines) {
  for (const char* line : lines) list.Add(line, UniqueStrHash(line, list));
}

TValue* NewValue(TItem* item, const char* caption, std::initializer_list<const char*> lines) {
  auto* v = new TValue(item);
  v->Name = caption;
  v->Caption = caption;
  AddLines(v->Values, lines);
  v->LastValues.Assign(v->Values);
  return v;
}

TEST(TreeListing, OneHostOneClassTwoValueLines) {
  TTallix root;
  auto* host = new THost(&root);
  host->Caption = "Сервер";
  auto* item = new TItem(host);
  item->Caption = "BIOS";
  NewValue(item, "Версия", {"A01"});
  NewValue(item, "Serial", {"X\tY"});

  const auto lines = TreeLines(root);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].data, host);
  EXPECT_EQ(lines[1].data, item);
  EXPECT_EQ(lines[2].data, nullptr);
  EXPECT_EQ(TreeListing(ListingLines(lines)),
            "\xD1\xE5\xF0\xE2\xE5\xF0\r\n"
            "\tBIOS\r\n"
            "\t\t\xC2\xE5\xF0\xF1\xE8\xFF: A01\r\n"
            "\t\tSerial: X\tY\r\n");
}

TEST(TreeListing, ListingOfGivenLines) {
  // The window feeds its own nodes: separators give only their TABs, deeper levels more TABs,
  // characters outside code page 1251 become '?'.
  EXPECT_EQ(TreeListing({{0, "h"}, {2, ""}, {3, "x"}, {1, "€ ✓"}}),
            "h\r\n\t\t\r\n\t\t\tx\r\n\t\x88 ?\r\n");
  EXPECT_EQ(TreeListing({}), "");
}

TEST(TreeListing, StatesAndViewOrder) {
  TTallix root;
  auto* off = new THost(&root);  // unchecked, one checked class: grey box
  off->Caption = "off";
  auto* c1 = new TItem(off);
  c1->Caption = "c1";
  auto* c2 = new TItem(off);
  c2->Caption = "c2";
  c2->Enabled = true;
  auto* on = new THost(&root);
  on->Caption = "on";
  on->Enabled = true;
  auto* c3 = new TItem(on);
  c3->Caption = "c3";
  auto* plain = new THost(&root);  // unchecked, no checked class
  plain->Caption = "plain";

  // Before the survey: a, b; after it: a, c, d (c changed, d added). A second property with
  // two instances puts an empty separator between the instances.
  auto* v = new TValue(c1);
  v->Caption = "V";
  AddLines(v->LastValues, {"a", "b"});
  AddLines(v->Values, {"a", "c", "d"});
  NewValue(c1, "W", {"w0", "w1"});

  struct Expected {
    int level;
    const char* text;
    int state;
  } expected[] = {
      {0, "off", kPartlyChecked}, {1, "c1", kUnchecked}, {2, "V: a", kNoPicture},
      {2, "W: w0", kNoPicture},   {2, "", kNoPicture},   {2, "V: c", kChangedLine},
      {2, "W: w1", kNoPicture},   {2, "", kNoPicture},   {2, "V: d", kAddedLine},
      {1, "c2", kChecked},        {0, "on", kChecked},   {1, "c3", kUnchecked},
      {0, "plain", kUnchecked},
  };
  const auto lines = TreeLines(root);
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].level, expected[i].level) << i;
    EXPECT_EQ(lines[i].text, expected[i].text) << i;
    EXPECT_EQ(lines[i].state, expected[i].state) << i;
  }
}

TEST(TreeListing, EmptyTreeHasNoLines) {
  TTallix root;
  EXPECT_TRUE(TreeLines(root).empty());
}

}  // namespace
}  // namespace tallix
