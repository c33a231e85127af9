#include "report/html_report.h"

#include <string_view>

#include "model/hash.h"
#include "model/value_lines.h"
#include "report/class_tables.h"
#include "text/utf.h"

namespace tallix {

namespace {

// Print-friendly: black on white, landscape pages, header rows repeated on every page, no row
// torn across pages; the marks keep their tint in print and their sign without colour. Word
// processors read little CSS: the table's borders and the cells' alignment are attributes as
// well, and headers are not bold, since their columns would then be sized too narrow.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"ru\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<meta name=\"generator\" content=\"Tallix\">\n";

constexpr std::string_view kStyle =
    "<style>\n"
    "@page { size: A4 landscape; margin: 12mm; }\n"
    "body { font-family: Arial, \"Liberation Sans\", \"DejaVu Sans\", sans-serif; font-size: 10pt;"
    " color: #000; background: #fff; }\n"
    "h1, h2 { font-family: Arial, \"Liberation Sans\", \"DejaVu Sans\", sans-serif; }\n"
    "h1 { font-size: 15pt; margin: 0 0 4pt; }\n"
    "h2 { font-size: 12pt; margin: 14pt 0 4pt; page-break-after: avoid; }\n"
    "p { margin: 2pt 0; }\n"
    ".name { font-weight: normal; color: #555; }\n"
    "table { border-collapse: collapse; margin-bottom: 6pt; }\n"
    "th, td { border: 1px solid #888; padding: 2pt 4pt; vertical-align: top; text-align: left; }\n"
    "th { background: #e6e6e6; font-weight: normal; }\n"
    "thead { display: table-header-group; }\n"
    "tr { page-break-inside: avoid; }\n"
    ".added { background: #d9f0d9; }\n"
    ".changed { background: #f8ebc4; }\n"
    ".added b, .changed b { color: #17761b; }\n"
    "@media print { th, .added, .changed { -webkit-print-color-adjust: exact;"
    " print-color-adjust: exact; } }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

constexpr std::string_view kTitle = "Отчет об оборудовании";
constexpr std::string_view kAddedSign = "+";
constexpr std::string_view kChangedSign = "↻";  // the tree view's ring of arrows

// Escapes `text` for element content and quoted attribute values. Malformed UTF-8 becomes
// U+FFFD so the page stays valid; a line break inside a text becomes `lineBreak`, any other
// control character except the tab U+FFFD.
// The length of the run at `from` that goes out as it is: printable ASCII with no meaning in
// HTML, and letters of two well-formed UTF-8 bytes (Cyrillic).
size_t PlainRun(std::string_view text, size_t from) {
  size_t i = from;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') break;
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      i += 2;
    } else {
      break;
    }
  }
  return i - from;
}

void AppendEscaped(std::string& out, std::string_view text, std::string_view lineBreak = "<br>") {
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t run = PlainRun(text, i); run > 0) {
      out.append(text.substr(i, run));
      i += run;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[i]);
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
      case '\'':
        out += "&#39;";
        break;
      case '\t':
        out += '\t';
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += lineBreak;
        break;
      case '\n':
        out += lineBreak;
        break;
      default:
        if (c >= 0x80) {
          AppendUtf8(out, NextCodePoint(text, i));
          continue;
        }
        if (c < 0x20 || c == 0x7F)
          out += "\xEF\xBF\xBD";
        else
          out += static_cast<char>(c);
    }
    ++i;
  }
}

// "Caption (Name)", or the one of them that says something.
void AppendLabel(std::string& out, const TContainer& c) {
  if (c.Caption.empty() || c.Caption == c.Name) {
    AppendEscaped(out, c.Name);
    return;
  }
  AppendEscaped(out, c.Caption);
  if (c.Name.empty()) return;
  out += " <span class=\"name\">(";
  AppendEscaped(out, c.Name);
  out += ")</span>";
}

void AppendHeadRow(std::string& out, const ClassTable& table) {
  out += "<thead><tr><th>Сетевое имя</th><th>Компьютер</th>";
  for (const TContainer* column : table.columns) {
    out += "<th title=\"";
    AppendEscaped(out, column->Name, " ");
    out += "\">";
    AppendEscaped(out, column->Caption.empty() ? column->Name : column->Caption);
    out += "</th>";
  }
  out += "</tr></thead>\n";
}

// The lines of a value, one per line of the cell. An empty line keeps its place in the cell,
// so that line i of every column belongs to the same WMI instance.
void AppendCell(std::string& out, const TContainer* property) {
  out += "<td>";
  if (property) {
    ForEachLineOf(*property, [&](int line, std::string_view text, int mark) {
      if (line) out += "<br>";
      if (mark == kAdded) {
        out += "<span class=\"added\"><b>";
        out += kAddedSign;
        out += "</b> ";
      } else if (mark == kChanged) {
        out += "<span class=\"changed\"><b>";
        out += kChangedSign;
        out += "</b> ";
      }
      if (text.empty())
        out += "&nbsp;";
      else
        AppendEscaped(out, text);
      if (mark != kUnchanged) out += "</span>";
    });
  }
  out += "</td>";
}

// A table goes across the tree, one class of every host in turn, so each row's containers and
// lines lie far from the last row's; in a large tree they are no longer in the processor's
// cache. They are asked for some rows ahead, in the order their addresses become known: the
// row's cells, then the containers they point to, then what those point to.
constexpr size_t kCellsAhead = 6, kContainersAhead = 4, kLinesAhead = 2;

void PrefetchCells(const ClassRow& row) { __builtin_prefetch(row.cells.data()); }

void PrefetchContainers(const ClassRow& row) {
  __builtin_prefetch(row.host);
  for (const TContainer* cell : row.cells) __builtin_prefetch(cell);
}

void PrefetchLines(const ClassRow& row) {
  __builtin_prefetch(&row.host->Name.str());
  __builtin_prefetch(&row.host->Caption.str());
  for (const TContainer* cell : row.cells)
    if (cell) cell->Values.Prefetch();
}

void AppendTable(ByteSink& sink, const ClassTable& table) {
  std::string& out = sink.Buffer();
  out += "<h2>";
  AppendLabel(out, *table.item);
  out += "</h2>\n<table border=\"1\" cellspacing=\"0\">\n";
  AppendHeadRow(out, table);
  out += "<tbody valign=\"top\">\n";
  const std::vector<ClassRow>& rows = table.rows;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r + kCellsAhead < rows.size()) PrefetchCells(rows[r + kCellsAhead]);
    if (r + kContainersAhead < rows.size()) PrefetchContainers(rows[r + kContainersAhead]);
    if (r + kLinesAhead < rows.size()) PrefetchLines(rows[r + kLinesAhead]);
    const ClassRow& row = rows[r];
    out += "<tr><td>";
    AppendEscaped(out, row.host->Name);
    out += "</td><td>";
    AppendEscaped(out, row.host->Caption);
    out += "</td>";
    for (const TContainer* cell : row.cells) AppendCell(out, cell);
    out += "</tr>\n";
    sink.Written();
  }
  out += "</tbody>\n</table>\n";
}

}  // namespace

void WriteHtmlReport(const TTallix& root, const std::string& dateText, ByteSink& sink) {
  const std::vector<ClassTable> tables = ClassTables(root);
  std::string& out = sink.Buffer();
  out += kHead;
  out += "<title>";
  out += kTitle;
  out += ", ";
  AppendEscaped(out, dateText, " ");
  out += "</title>\n";
  out += kStyle;
  out += "<h1>";
  out += kTitle;
  out += "</h1>\n<p>Дата: ";
  AppendEscaped(out, dateText);
  out += "</p>\n<p>Компьютеров: ";
  out += std::to_string(root.ChildCount());
  out += ", классов WMI: ";
  out += std::to_string(tables.size());
  out += ".</p>\n<p>Отметки с прошлого опроса: <span class=\"added\"><b>";
  out += kAddedSign;
  out += "</b> строка добавлена</span>, <span class=\"changed\"><b>";
  out += kChangedSign;
  out += "</b> строка изменена</span>.</p>\n";
  for (const ClassTable& table : tables) AppendTable(sink, table);
  out += "</body>\n</html>\n";
  sink.Finish();
}

std::string HtmlReport(const TTallix& root, const std::string& dateText) {
  return WrittenToString([&](ByteSink& sink) { WriteHtmlReport(root, dateText, sink); });
}

}  // namespace tallix
