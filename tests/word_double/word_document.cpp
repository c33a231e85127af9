#include "word_document.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "text/cp1251.h"
#include "text/utf.h"

namespace tallix::word_double {

// ---- Tables ----

bool TableData::Locate(const CellData* cell, int& row, int& slot) const {
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t s = 0; s < rows[r].size(); ++s) {
      if (!rows[r][s].continuation && rows[r][s].cell.get() == cell) {
        row = static_cast<int>(r);
        slot = static_cast<int>(s);
        return true;
      }
    }
  }
  return false;
}

int TableData::Span(int row, int slot) const {
  int span = 1;
  while (row + span < static_cast<int>(rows.size()) &&
         slot < static_cast<int>(rows[row + span].size()) && rows[row + span][slot].continuation)
    ++span;
  return span;
}

std::vector<CellRef> TableData::Cells() const {
  std::vector<CellRef> cells;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (const Slot& s : rows[r]) {
      if (!s.continuation) cells.push_back(s.cell);
    }
  }
  return cells;
}

std::vector<CellRef> TableData::RowCells(int row) const {
  std::vector<CellRef> cells;
  for (const Slot& s : rows[row]) {
    if (!s.continuation) cells.push_back(s.cell);
  }
  return cells;
}

CellRef TableData::CellAt(int row, int slot) const {
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  if (slot >= static_cast<int>(rows[row].size())) slot = static_cast<int>(rows[row].size()) - 1;
  if (slot < 0) return nullptr;
  while (row > 0 && rows[row][slot].continuation) --row;
  return rows[row][slot].continuation ? nullptr : rows[row][slot].cell;
}

void TableData::Split(const CellData* cell, int parts) {
  int row = 0, slot = 0;
  if (parts < 1 || !Locate(cell, row, slot)) return;
  const int span = Span(row, slot);
  // New rows below the cell's last row; the other slots of that row continue into them.
  for (int i = span; i < parts; ++i) {
    std::vector<Slot> added = rows[row + span - 1];
    for (Slot& s : added) {
      if (!s.continuation) s.cell = nullptr;
      s.continuation = true;
    }
    rows.insert(rows.begin() + row + i, added);
  }
  for (int i = 1; i < parts; ++i)
    rows[row + i][slot] = Slot{std::make_shared<CellData>(), false, rows[row][slot].width};
}

TableRef DocumentData::MakeTable(const std::vector<std::vector<std::string>>& rows) {
  auto table = std::make_shared<TableData>();
  for (const auto& row : rows) {
    std::vector<Slot> slots;
    for (const std::string& text : row) {
      auto cell = std::make_shared<CellData>();
      cell->paragraphs = ParagraphsOf(text);
      slots.push_back(Slot{cell, false});
    }
    table->rows.push_back(std::move(slots));
  }
  return table;
}

std::string CellText(const CellData& cell) {
  std::string text;
  for (size_t i = 0; i < cell.paragraphs.size(); ++i) {
    if (i) text += '\r';
    text += cell.paragraphs[i];
  }
  return text + "\r\a";
}

std::vector<std::string> ParagraphsOf(const std::string& text) {
  std::vector<std::string> paragraphs(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      paragraphs.emplace_back();
    } else if (text[i] != '\a') {
      paragraphs.back() += text[i];
    }
  }
  return paragraphs;
}

std::vector<std::string> Dump(const DocumentData& doc) {
  std::vector<std::string> lines;
  for (const Block& b : doc.body) {
    if (!b.table) {
      lines.push_back(b.paragraph);
      continue;
    }
    for (const auto& row : b.table->rows) {
      std::string line;
      for (size_t s = 0; s < row.size(); ++s) {
        if (s) line += " | ";
        if (row[s].continuation) {
          line += "^";
          continue;
        }
        for (size_t p = 0; p < row[s].cell->paragraphs.size(); ++p) {
          if (p) line += "/";
          line += row[s].cell->paragraphs[p];
        }
      }
      lines.push_back(line);
    }
  }
  return lines;
}

// ---- RTF ----

namespace {

std::string RtfEscape(const std::string& utf8) {
  std::string out;
  size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t cp = NextCodePoint(utf8, pos);
    if (cp == '\\' || cp == '{' || cp == '}') {
      out += '\\';
      out += static_cast<char>(cp);
    } else if (cp == '\t') {
      out += "\\tab ";
    } else if (cp >= 32 && cp < 128) {
      out += static_cast<char>(cp);
    } else if (cp < 32) {
      continue;
    } else {
      // \uN with a '?' for readers without Unicode; N is a signed 16-bit number.
      auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?"; };
      if (cp > 0xFFFF) {
        const uint32_t v = cp - 0x10000;
        unit(0xD800 + (v >> 10));
        unit(0xDC00 + (v & 0x3FF));
      } else {
        unit(cp);
      }
    }
  }
  return out;
}

void WriteParagraphs(std::string& out, const std::vector<std::string>& paragraphs,
                     const char* last) {
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    out += RtfEscape(paragraphs[i]);
    out += i + 1 < paragraphs.size() ? "\\par " : last;
  }
}

}  // namespace

std::string WriteRtf(const DocumentData& doc) {
  std::string out =
      "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}";
  out += doc.pageSetup.empty()
             ? "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
             : doc.pageSetup;
  out += "\\f0\\fs20\n";
  if (!doc.header.empty()) {
    out += "{\\header\\pard\\plain\\f0\\fs20 ";
    WriteParagraphs(out, doc.header, "\\par");
    out += "}\n";
  }
  for (const Block& b : doc.body) {
    if (!b.table) {
      out += "\\pard\\plain\\f0\\fs20 " + RtfEscape(b.paragraph) + "\\par\n";
      continue;
    }
    for (const auto& row : b.table->rows) {
      out += "\\trowd\\trgaph70";
      const int share = 9600 / static_cast<int>(row.empty() ? 1 : row.size());
      int right = 0;
      for (size_t s = 0; s < row.size(); ++s) {
        // A cell spanning rows starts with \clvmgf; its continuations are \clvmrg.
        if (row[s].continuation) {
          out += "\\clvmrg";
        } else {
          const size_t r = static_cast<size_t>(&row - b.table->rows.data());
          if (b.table->Span(static_cast<int>(r), static_cast<int>(s)) > 1) out += "\\clvmgf";
        }
        right += row[s].width > 0 ? row[s].width : share;
        out += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx" +
               std::to_string(right);
      }
      out += "\n";
      for (const Slot& slot : row) {
        out += "\\pard\\plain\\intbl\\f0\\fs20 ";
        if (slot.continuation) {
          out += "\\cell ";
        } else {
          WriteParagraphs(out, slot.cell->paragraphs, "\\cell ");
        }
      }
      out += "\\row\n";
    }
  }
  // Word keeps a paragraph after a table that ends the document.
  if (!doc.body.empty() && doc.body.back().table) out += "\\pard\\par";
  out += "}\n";
  return out;
}

namespace {

// A small RTF reader: groups, control words, \'hh in code page 1251, \uN, the paragraph and
// table words; destinations other than the header are skipped.
class RtfReader {
 public:
  explicit RtfReader(const std::string& data) : data_(data) {}

  bool Read(DocumentData& doc) {
    if (data_.compare(0, 5, "{\\rtf") != 0) return false;
    doc_ = &doc;
    states_.push_back(State{});
    while (pos_ < data_.size()) {
      const char c = data_[pos_++];
      if (c == '{') {
        states_.push_back(states_.back());
        states_.back().starting = true;
      } else if (c == '}') {
        if (states_.size() > 1) states_.pop_back();
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        continue;
      } else {
        Text(std::string(1, c));
      }
    }
    if (!pending_.empty() && !inTable_) FlushParagraph();
    return true;
  }

 private:
  struct State {
    bool skip = false;
    bool header = false;
    bool starting = false;  // the next word is the group's first
    int uc = 1;
  };

  void ControlWord() {
    if (pos_ >= data_.size()) return;
    const char c = data_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      if (c == '\'' && pos_ + 2 <= data_.size()) {
        const int byte = static_cast<int>(std::strtol(data_.substr(pos_, 2).c_str(), nullptr, 16));
        pos_ += 2;
        if (skipChars_ > 0) {
          --skipChars_;
          return;
        }
        Text(Cp1251ToUtf8(std::string(1, static_cast<char>(byte))));
      } else if (c == '*') {
        states_.back().skip = true;
      } else if (c == '\\' || c == '{' || c == '}') {
        Text(std::string(1, c));
      }
      states_.back().starting = false;
      return;
    }
    std::string word;
    while (pos_ < data_.size() && std::isalpha(static_cast<unsigned char>(data_[pos_])))
      word += data_[pos_++];
    std::string number;
    if (pos_ < data_.size() &&
        (data_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(data_[pos_])))) {
      number += data_[pos_++];
      while (pos_ < data_.size() && std::isdigit(static_cast<unsigned char>(data_[pos_])))
        number += data_[pos_++];
    }
    if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    const bool first = states_.back().starting;
    states_.back().starting = false;
    State& st = states_.back();
    if (first && (word == "fonttbl" || word == "colortbl" || word == "stylesheet" ||
                  word == "info" || word == "pict" || word == "shp" || word == "footer" ||
                  word == "footerl" || word == "footerr" || word == "footerf" ||
                  word == "listtable" || word == "listoverridetable" || word == "shpinst")) {
      st.skip = true;
      return;
    }
    if (first &&
        (word == "header" || word == "headerl" || word == "headerr" || word == "headerf")) {
      st.header = true;
      return;
    }
    if (st.skip) return;
    if (word == "paperw" || word == "paperh" || word == "landscape" || word == "margl" ||
        word == "margr" || word == "margt" || word == "margb") {
      doc_->pageSetup += "\\" + word + number;
      return;
    }
    if (word == "uc") {
      st.uc = std::atoi(number.c_str());
    } else if (word == "u") {
      int v = std::atoi(number.c_str());
      if (v < 0) v += 65536;
      AppendUnit(static_cast<char16_t>(v));
      skipChars_ = st.uc;
    } else if (word == "par") {
      if (st.header) {
        doc_->header.push_back(pending_);
        pending_.clear();
      } else if (inTable_) {
        cellParagraphs_.push_back(pending_);
        pending_.clear();
      } else {
        FlushParagraph();
      }
    } else if (word == "tab") {
      Text("\t");
    } else if (word == "trowd") {
      rowFlags_.clear();
      rowWidths_.clear();
      lastCellx_ = 0;
      nextFlag_ = 0;
    } else if (word == "clvmrg") {
      nextFlag_ = 2;
    } else if (word == "clvmgf") {
      nextFlag_ = 1;
    } else if (word == "cellx") {
      rowFlags_.push_back(nextFlag_);
      nextFlag_ = 0;
      const int right = std::atoi(number.c_str());
      rowWidths_.push_back(right - lastCellx_);
      lastCellx_ = right;
    } else if (word == "intbl") {
      inTable_ = true;
    } else if (word == "cell") {
      cellParagraphs_.push_back(pending_);
      pending_.clear();
      row_.push_back(cellParagraphs_);
      cellParagraphs_.clear();
    } else if (word == "row") {
      EndRow();
    } else if (word == "pard") {
      inTable_ = false;
    }
  }

  void AppendUnit(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
      return;
    }
    std::u16string units;
    if (highSurrogate_ && unit >= 0xDC00 && unit <= 0xDFFF) units += highSurrogate_;
    highSurrogate_ = 0;
    units += unit;
    Text(Utf16ToUtf8(units));
  }

  void Text(const std::string& text) {
    states_.back().starting = false;
    if (states_.back().skip) return;
    if (skipChars_ > 0) {
      --skipChars_;
      return;
    }
    pending_ += text;
  }

  void FlushParagraph() {
    doc_->body.push_back(Block{pending_, nullptr});
    pending_.clear();
    lastWasRow_ = false;  // a paragraph between rows ends the running table
  }

  void EndRow() {
    if (!table_ || !lastWasRow_) {
      table_ = std::make_shared<TableData>();
      doc_->body.push_back(Block{std::string(), table_});
    }
    std::vector<Slot> slots;
    for (size_t s = 0; s < row_.size(); ++s) {
      const bool continuation = s < rowFlags_.size() && rowFlags_[s] == 2 && !table_->rows.empty();
      Slot slot;
      slot.continuation = continuation;
      if (s < rowWidths_.size() && rowWidths_[s] > 0) slot.width = rowWidths_[s];
      if (!continuation) {
        slot.cell = std::make_shared<CellData>();
        slot.cell->paragraphs = row_[s];
      }
      slots.push_back(slot);
    }
    table_->rows.push_back(std::move(slots));
    row_.clear();
    lastWasRow_ = true;
    inTable_ = false;
  }

  const std::string& data_;
  size_t pos_ = 0;
  DocumentData* doc_ = nullptr;
  std::vector<State> states_;
  std::string pending_;
  int skipChars_ = 0;
  char16_t highSurrogate_ = 0;
  bool inTable_ = false;
  std::vector<std::string> cellParagraphs_;
  std::vector<std::vector<std::string>> row_;
  std::vector<int> rowFlags_;
  std::vector<int> rowWidths_;  // twips, from the cellx positions
  int lastCellx_ = 0;
  int nextFlag_ = 0;
  TableRef table_;
  bool lastWasRow_ = false;
};

}  // namespace

bool ReadRtf(const std::string& data, DocumentData& doc) {
  RtfReader reader(data);
  return reader.Read(doc);
}

// ---- HTML ----

namespace {

std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string WriteHtml(const DocumentData& doc) {
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Report</title>\n"
      "<style>body{font-family:Arial,sans-serif;font-size:10pt}table{border-collapse:collapse}"
      "td{border:1px solid #000;padding:2px 4px;vertical-align:top}p{margin:0}</style>\n"
      "</head><body>\n";
  for (const Block& b : doc.body) {
    if (!b.table) {
      out += "<p>" + HtmlEscape(b.paragraph) + "&nbsp;</p>\n";
      continue;
    }
    out += "<table>\n";
    for (size_t r = 0; r < b.table->rows.size(); ++r) {
      out += "<tr>";
      const auto& row = b.table->rows[r];
      for (size_t s = 0; s < row.size(); ++s) {
        if (row[s].continuation) continue;
        const int span = b.table->Span(static_cast<int>(r), static_cast<int>(s));
        out += span > 1 ? "<td rowspan=\"" + std::to_string(span) + "\">" : "<td>";
        for (const std::string& p : row[s].cell->paragraphs) out += "<p>" + HtmlEscape(p) + "</p>";
        out += "</td>";
      }
      out += "</tr>\n";
    }
    out += "</table>\n";
  }
  out += "</body></html>\n";
  return out;
}

std::string WriteWebArchive(const DocumentData& doc) {
  const std::string boundary = "----=_NextPart_Tallix_Word_Double";
  return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + boundary +
         "\"; type=\"text/html\"\r\n\r\n--" + boundary +
         "\r\nContent-Location: file:///report.htm\r\nContent-Type: text/html; "
         "charset=\"utf-8\"\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" +
         WriteHtml(doc) + "\r\n--" + boundary + "--\r\n";
}

}  // namespace tallix::word_double
