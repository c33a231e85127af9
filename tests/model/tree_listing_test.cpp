#include "model/tree_listing.h"

#include <gtest/gtest.h>

#include "model/tallix.h"
#include "tree_builder.h"

namespace tallix {
namespace {

// A value whose lines did not change since the survey before.
TValue* NewValue(TItem* item, const char* caption, const std::vector<std::string>& lines) {
  return testing::AddValue(
      *item, {.name = caption, .caption = caption, .values = lines, .lastValues = lines});
}

TEST(TreeListing, OneHostOneClassTwoValueLines) {
  TTallix root;
  auto* host = root.Add<THost>();
  host->Caption = "Сервер";
  auto* item = host->Add<TItem>();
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
  THost* off = testing::AddHost(root, {.caption = "off"});  // unchecked, one checked class: grey
  TItem* c1 = testing::AddClass(*off, {.caption = "c1"});
  testing::AddClass(*off, {.caption = "c2", .enabled = true});
  THost* on = testing::AddHost(root, {.caption = "on", .enabled = true});
  testing::AddClass(*on, {.caption = "c3"});
  testing::AddHost(root, {.caption = "plain"});  // unchecked, no checked class

  // Before the survey: a, b; after it: a, c, d (c changed, d added). A second property with
  // two instances puts an empty separator between the instances.
  testing::AddValue(*c1, {.caption = "V", .values = {"a", "c", "d"}, .lastValues = {"a", "b"}});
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

// The listing written host by host is the listing made from the view's lines, byte for byte:
// values of different lengths, empty lines, texts code page 1251 lacks, malformed UTF-8.
TEST(TreeListing, WrittenListingIsTheLinesListing) {
  TTallix root;
  for (int h = 0; h < 3; ++h) {
    auto* host = root.Add<THost>();
    host->Caption = h == 1 ? "" : "Сервер \xE2\x82 " + std::to_string(h);
    host->Enabled = h != 0;
    auto* item = host->Add<TItem>();
    item->Caption = "Диски ✓";
    NewValue(item, "Имя", {"C:", "D:", "E:"});
    NewValue(item, "Size", {"", "100"});
    NewValue(item, "Пусто", {});
    NewValue(item, "Free\xFF", {"1\x80", "2", "3", "4"});
    host->Add<TItem>()->Caption = "Без свойств";
  }
  root.Add<THost>();
  StringSink sink;
  WriteTreeListing(root, sink);
  EXPECT_EQ(sink.Take(), TreeListing(ListingLines(TreeLines(root))));
}

}  // namespace
}  // namespace tallix
