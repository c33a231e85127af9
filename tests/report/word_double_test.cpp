// The double's documents: what its files hold and how its tables change.
#include <gtest/gtest.h>

#include "word_document.h"

namespace tallix::word_double {
namespace {

using Lines = std::vector<std::string>;

TEST(WordDouble, RtfKeepsTextTablesMergedCellsAndTheHeader) {
  DocumentData doc;
  doc.header = {"Шапка [Date]"};
  doc.body.push_back({"Отчёт {1} \\ ☃ 𝄞", nullptr});
  doc.body.push_back({"", DocumentData::MakeTable({{"A", "B"}, {"x\ry\rz", "w"}})});
  doc.body.back().table->Split(doc.body.back().table->rows[1][0].cell.get(), 3);
  doc.body.push_back({"after", nullptr});
  DocumentData back;
  ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
  EXPECT_EQ(Dump(back), Dump(doc));
  EXPECT_EQ(Dump(back), (Lines{"Отчёт {1} \\ ☃ 𝄞", "A | B", "x/y/z | w", " | ^", " | ^", "after"}));
  EXPECT_EQ(back.header, doc.header);
  EXPECT_FALSE(ReadRtf("PK\3\4 not rtf", back));
}

TEST(WordDouble, SplittingACellThatAlreadySpansRows) {
  auto table = DocumentData::MakeTable({{"a\rb\rc", "d\re"}, {"last", "row"}});
  table->Split(table->rows[0][0].cell.get(), 3);
  // The neighbour now spans the three rows; splitting it in two leaves its last part
  // spanning the rest.
  table->Split(table->rows[0][1].cell.get(), 2);
  DocumentData doc;
  doc.body.push_back({"", table});
  EXPECT_EQ(Dump(doc), (Lines{"a/b/c | d/e", " | ", " | ^", "last | row"}));
  EXPECT_EQ(table->Cells().size(), 7u);
}

TEST(WordDouble, CellTextEndsWithTheEndOfCellMark) {
  CellData cell;
  cell.paragraphs = ParagraphsOf("a\r\nb\nc");
  EXPECT_EQ(CellText(cell), "a\rb\rc\r\a");
}

}  // namespace
}  // namespace tallix::word_double
