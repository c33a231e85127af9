#pragma once
// The program's CSV dialect, as Excel opens a file by double-click under a Russian locale:
// UTF-8 with a BOM, ";" between fields, CR LF after each record, a field quoted when it holds
// ";", a quote or a line break (quotes doubled). The CSV export and `tallixctl changes --csv`
// both write it.
#include <initializer_list>
#include <string>
#include <string_view>

namespace tallix {

// One field as the CSV files write it. A spreadsheet runs a cell that begins with = + - @ (or a
// tab or CR) as a formula: such a text gets a leading apostrophe, unless it is a plain number
// such as -5 or +1,5. A text that itself begins with an apostrophe gets one more, so dropping
// one leading apostrophe always gives back the value.
std::string CsvField(std::string_view text);

// What a CSV file of the program begins with: the UTF-8 BOM, by which Excel knows the encoding.
inline constexpr std::string_view kCsvBom = "\xEF\xBB\xBF";
// Appends one record: each field as CsvField gives it, ";" between them, CR LF after.
void AppendCsvRecord(std::string& out, std::initializer_list<std::string_view> fields);

}  // namespace tallix
