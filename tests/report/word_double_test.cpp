// The double's documents: what its files hold and how its tables change.
#include "word_double.h"

#include <gtest/gtest.h>

#include "files/files.h"
#include "scratch_dir.h"
#include "word_document.h"

namespace tallix::word_double {
namespace {

using Lines = std::vector<std::string>;

// A document written and read back must dump the same. In a dump "/" parts the paragraphs of a
// cell and "^" stands for a place covered by a cell from above.
TEST(WordDouble, RtfKeepsTextTablesMergedCellsAndTheHeader) {
  DocumentData doc;
  doc.header = {"Шапка [Date]"};
  // Braces and the backslash are RTF syntax and must be escaped; the last character does not fit
  // in 16 bits, so RTF has to write it as two units.
  doc.body.push_back({"Отчёт {1} \\ ☃ 𝄞", nullptr});
  doc.body.push_back({"", DocumentData::MakeTable({{"A", "B"}, {"x\ry\rz", "w"}})});
  // Splitting in three turns the two rows into four: the text stays in the first part, the other
  // two parts are empty, and "w" spans all three.
  doc.body.back().table->Split(doc.body.back().table->rows[1][0].cell.get(), 3);
  doc.body.push_back({"after", nullptr});
  DocumentData back;
  ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
  EXPECT_EQ(Dump(back), Dump(doc));
  EXPECT_EQ(Dump(back), (Lines{"Отчёт {1} \\ ☃ 𝄞", "A | B", "x/y/z | w", " | ^", " | ^", "after"}));
  // The dump holds the main text only, so the header is compared by itself.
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
  // Three cells in the first column, two in the second and two in the last row: a cell that spans
  // rows counts once.
  EXPECT_EQ(table->Cells().size(), 7u);
}

TEST(WordDouble, CellTextEndsWithTheEndOfCellMark) {
  // Both "\r\n" and "\n" end a paragraph and come back as "\r". The end-of-cell mark is the two
  // characters "\r\a", which code reading a cell has to strip.
  CellData cell;
  cell.paragraphs = ParagraphsOf("a\r\nb\nc");
  EXPECT_EQ(CellText(cell), "a\rb\rc\r\a");
}

// The object model as Word documents it, where it is less kind than our builder needs.
class WordDoubleModel : public ::testing::Test {
 protected:
  using Value = automation::Value;
  // Writes the rows as a one-table document and opens it through the automation interface. Each
  // call overwrites the same t.doc. Read back from the file, the table is followed by an empty
  // paragraph, hence the "" that ends the dumps below.
  automation::ObjectPtr Open(const std::vector<std::vector<std::string>>& rows) {
    DocumentData doc;
    doc.body.push_back({"", DocumentData::MakeTable(rows)});
    WriteWholeFile(dir_.File("t.doc"), WriteRtf(doc));
    return automation::Call(*automation::GetObject(*word_, "Documents"), "Open",
                            {Value::Str(dir_.File("t.doc"))})
        .AsObject();
  }
  // The rows are reached anew from the document on each call, so the result reflects the table as
  // it is now.
  automation::ObjectPtr Rows(automation::Object& document) {
    auto table = automation::Call(
                     *automation::GetObject(*automation::GetObject(document, "Range"), "Tables"),
                     "Item", {Value::Int(1)})
                     .AsObject();
    return automation::GetObject(*table, "Rows");
  }
  // Rows are counted from 1, as in Word, so row 2 is the first one below a header.
  automation::ObjectPtr RowRange(automation::Object& document, int row) {
    auto r = automation::Call(*Rows(document), "Item", {Value::Int(row)}).AsObject();
    return automation::GetObject(*r, "Range");
  }

  testing::ScratchDir dir_;
  // The tests hold the state next to the application object, to look at documents and prompts
  // directly. It must be declared before word_, which is built from it.
  std::shared_ptr<WordState> state_ = std::make_shared<WordState>();
  automation::ObjectPtr word_ = NewApplication(state_);
};

// Row 3 is pasted over row 2: "one" is gone and the count stays 3. A paste that inserted would
// give 4 rows.
TEST_F(WordDoubleModel, PasteReplacesARangeThatIsNotCollapsed) {
  auto document = Open({{"head"}, {"one"}, {"two"}});
  automation::Call(*RowRange(*document, 3), "Copy");
  automation::Call(*RowRange(*document, 2), "Paste");
  EXPECT_EQ(automation::Get(*Rows(*document), "Count").AsInt(), 3);
  EXPECT_EQ(Dump(*state_->documents.back()), (Lines{"head", "two", "two", ""}));
}

TEST_F(WordDoubleModel, MoveDownGoesByLinesWithinACell) {
  auto document = Open({{"a\rb"}, {"c"}});
  auto table =
      automation::Call(*automation::GetObject(*automation::GetObject(*document, "Range"), "Tables"),
                       "Item", {Value::Int(1)})
          .AsObject();
  automation::Call(*automation::Call(*table, "Cell", {Value::Int(1), Value::Int(1)}).AsObject(),
                   "Select");
  // Fetched again for every step, as the report builder does.
  auto selection = [&] { return automation::GetObject(*word_, "Selection"); };
  const std::vector<Value> down{Value::Int(5), Value::Int(1), Value::Int(0)};
  automation::Call(*selection(), "MoveDown", down);  // to line b of the same cell
  // Text put at the selection goes in front of what is there: "b" becomes "1b", which shows where
  // the move ended.
  automation::Put(*selection(), "Range", Value::Str("1"));
  automation::Call(*selection(), "MoveDown", down);  // to the cell below
  automation::Put(*selection(), "Range", Value::Str("2"));
  EXPECT_EQ(Dump(*state_->documents.back()), (Lines{"a/1b", "2c", ""}));
}

// Each case changes a document, closes it and checks two things: whether Word would have asked,
// and whether the file on disk got the change.
TEST_F(WordDoubleModel, AChangedDocumentClosedWithoutAChoiceAsks) {
  const struct {
    int alerts;  // -1 all, 0 none
    std::vector<Value> closeArgs;
    bool asks;
    bool saved;  // the document's own file was written
  } cases[] = {
      {-1, {}, true, false},
      {-1, {Value::Int(-2)}, true, false},
      {-1, {Value::Int(0)}, false, false},
      {0, {}, false, true},  // no alerts: Word takes the default answer and saves
      {-1, {Value::Int(-1)}, false, true},
  };
  for (const auto& c : cases) {
    // The cases share one state, so a prompt of an earlier case must not be counted in this one.
    state_->blockingPrompts.clear();
    automation::Put(*word_, "DisplayAlerts", Value::Int(c.alerts));
    auto document = Open({{"x"}});
    // The only cell of the table. Without a change to it Close would have nothing to ask about.
    auto cell = automation::Call(*automation::Call(*Rows(*document), "Item", {Value::Int(1)})
                                      .AsObject()
                                      ->Invoke("Cells", automation::CallKind::Get, {})
                                      .AsObject(),
                                 "Item", {Value::Int(1)})
                    .AsObject();
    automation::Put(*cell, "Range", Value::Str("changed"));
    if (c.asks) {
      // No one can answer in a test, so the double records the question and throws where Word
      // would wait.
      EXPECT_THROW(automation::Call(*document, "Close", c.closeArgs), automation::EAutomationError);
      EXPECT_EQ(state_->blockingPrompts.size(), 1u) << c.alerts;
      // Quitting without saving ends it all the same.
      automation::Call(*word_, "Quit", {Value::Int(0)});
      state_->quit = false;  // the next case's Word
      word_ = NewApplication(state_);
    } else {
      automation::Call(*document, "Close", c.closeArgs);
      EXPECT_TRUE(state_->blockingPrompts.empty()) << c.alerts;
    }
    std::string data;
    // Open wrote the file afresh with "x", so "changed" can only come from this case's Close or
    // Quit.
    ASSERT_TRUE(ReadWholeFile(dir_.File("t.doc"), data));
    EXPECT_EQ(data.find("changed") != std::string::npos, c.saved) << c.alerts;
  }
}

TEST_F(WordDoubleModel, RowsOfATableWithVerticallyMergedCellsAreRefused) {
  auto document = Open({{"a\rb", "x"}, {"c", "d"}});
  auto table =
      automation::Call(*automation::GetObject(*automation::GetObject(*document, "Range"), "Tables"),
                       "Item", {Value::Int(1)})
          .AsObject();
  // Splitting the first cell in two adds a row and makes "x" span two rows, which is the vertical
  // merge this test needs.
  automation::Call(*automation::Call(*table, "Cell", {Value::Int(1), Value::Int(1)}).AsObject(),
                   "Split", {Value::Int(2), Value::Int(1)});
  // Counting the rows still works; only taking a single row is refused, so a count alone does not
  // tell that a table can be filled.
  EXPECT_EQ(automation::Get(*Rows(*document), "Count").AsInt(), 3);
  EXPECT_THROW(automation::Call(*Rows(*document), "Item", {Value::Int(1)}),
               automation::EAutomationError);
}

}  // namespace
}  // namespace tallix::word_double
