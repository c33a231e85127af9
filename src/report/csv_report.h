#pragma once
// The CSV export: one line per host, class, property and value line, in the tree's order,
// below a header line: host name, caption, class, property, value, state, instance. UTF-8
// with a BOM, ";" between fields and CR LF after each line, as Excel opens a file by
// double-click under a Russian locale; fields are quoted when they hold ";", a quote or a line
// break. `tallixctl changes --csv` writes the same dialect, through the same functions.
#include <initializer_list>
#include <string>
#include <string_view>

#include "model/tallix.h"

namespace tallix {

// The instance is the line's number in its value, from 1: line i of each property of a class
// belongs to the class's WMI instance i, so two disks stay two disks.
std::string CsvReport(const TTallix& root);

// One field as the export writes it. A spreadsheet runs a cell that begins with = + - @ (or a
// tab or CR) as a formula: such a text gets a leading apostrophe, unless it is a plain number
// such as -5 or +1,5. A text that itself begins with an apostrophe gets one more, so dropping
// one leading apostrophe always gives back the value.
std::string CsvField(std::string_view text);

// What a CSV file of the program begins with: the UTF-8 BOM, by which Excel knows the encoding.
inline constexpr std::string_view kCsvBom = "\xEF\xBB\xBF";
// Appends one record: each field as CsvField gives it, ";" between them, CR LF after.
void AppendCsvRecord(std::string& out, std::initializer_list<std::string_view> fields);

}  // namespace tallix
