#pragma once
// The CSV export: one line per host, class, property and value line, in the tree's order,
// below a header line: host name, caption, class, property, value, state, instance. UTF-8
// with a BOM, ";" between fields and CR LF after each line, as Excel opens a file by
// double-click under a Russian locale; fields are quoted when they hold ";", a quote or a line
// break (the dialect of text/csv_text.h, which `tallixctl changes --csv` writes too).
#include <string>

#include "base/byte_sink.h"
#include "model/tallix.h"
#include "text/csv_text.h"

namespace tallix {

// The instance is the line's number in its value, from 1: line i of each property of a class
// belongs to the class's WMI instance i, so two disks stay two disks.
std::string CsvReport(const TTallix& root);
// The same, written to `sink` line by line (and finished).
void WriteCsvReport(const TTallix& root, ByteSink& sink);
// Its two parts, for a tree read a host at a time: the byte order mark and the header line,
// then the lines of the hosts under `root` (any number of times); neither finishes `sink`.
void WriteCsvHead(ByteSink& sink);
void WriteCsvRows(const TContainer& root, ByteSink& sink);

}  // namespace tallix
