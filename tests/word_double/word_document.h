#pragma once
// The documents of the Word double: a main text of paragraphs and tables, and a page header
// that is not part of the main text. A table is a list of rows of cell slots; a slot either
// holds a cell or continues the cell above it (a cell split into rows leaves its neighbours
// spanning the new rows, as Word does). Files are RTF (read and written) and HTML (written).
#include <memory>
#include <string>
#include <vector>

namespace tallix::word_double {

struct CellData {
  std::vector<std::string> paragraphs{std::string()};
};
using CellRef = std::shared_ptr<CellData>;

struct Slot {
  CellRef cell;
  bool continuation = false;  // the cell of the same slot in the row above extends here
  int width = 0;              // in twips, as the file gave it; 0: an even share of the page
};

struct TableData {
  std::vector<std::vector<Slot>> rows;

  // Position of a cell's top slot; false when the cell is not in the table.
  bool Locate(const CellData* cell, int& row, int& slot) const;
  int Span(int row, int slot) const;  // rows the cell at (row, slot) covers
  // Cells in reading order: row by row, slot by slot, continuations skipped.
  std::vector<CellRef> Cells() const;
  std::vector<CellRef> RowCells(int row) const;
  // The cell covering (row, slot), following continuations up; null when none.
  CellRef CellAt(int row, int slot) const;
  // Splits the cell into `rows` rows of one column, its text staying in the top one.
  void Split(const CellData* cell, int rows);
};
using TableRef = std::shared_ptr<TableData>;

struct Block {
  std::string paragraph;  // when table is null
  TableRef table;
};

struct DocumentData {
  std::vector<Block> body;
  std::vector<std::string> header;
  // The page's size, orientation and margins as RTF control words; empty: A4 upright.
  std::string pageSetup;
  // Changed since it was opened or last saved: closing it unsaved makes Word ask.
  bool modified = false;
  bool closed = false;
  std::string path;  // where it was opened from or last saved

  // A table from rows of cell texts; a "\r" in a text separates its paragraphs.
  static TableRef MakeTable(const std::vector<std::vector<std::string>>& rows);
};

// A cell's text as Word returns it for the cell's range: paragraphs joined by CR, then the
// end-of-cell mark CR BEL.
std::string CellText(const CellData& cell);
// Text assigned to a range: CR LF, CR and LF each end a paragraph.
std::vector<std::string> ParagraphsOf(const std::string& text);

// Word's save formats the double writes: 0 document and 6 rich text (both RTF), 9 web archive
// (MIME around the HTML) and 10 filtered HTML.
std::string WriteRtf(const DocumentData& doc);
std::string WriteHtml(const DocumentData& doc);
std::string WriteWebArchive(const DocumentData& doc);
// The RTF this double writes, and hand-written templates of the same kind. False when the
// data is not RTF.
bool ReadRtf(const std::string& data, DocumentData& doc);

// The main text as lines, for assertions: paragraphs as they are, each table row as its cells
// joined by " | " (a continuation shows as "^").
std::vector<std::string> Dump(const DocumentData& doc);

}  // namespace tallix::word_double
