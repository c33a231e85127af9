#pragma once
// The HTML report: a self-contained page that any browser and Word open, made without any
// office program. One table per WMI class, one row per host, one column per property; the
// lines of a value on lines of their cell, those added or changed since the survey before
// marked as the tree view marks them. Every text of the tree is escaped.
#include <string>

#include "base/byte_sink.h"
#include "model/tallix.h"

namespace tallix {

// `dateText` is shown as the report's date, as given (the caller formats it).
std::string HtmlReport(const TTallix& root, const std::string& dateText);
// The same, written to `sink` row by row (and finished).
void WriteHtmlReport(const TTallix& root, const std::string& dateText, ByteSink& sink);

}  // namespace tallix
