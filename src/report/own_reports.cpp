/*
 * Builds the whole report in memory before ReplaceFileAtomically is called, so an exception while
 * building it leaves the file at the path untouched.
 */
#include "report/own_reports.h"

#include "files/files.h"
#include "report/csv_report.h"
#include "report/html_report.h"

namespace tallix::report {

void SaveOwnReport(OwnFormat format, const TTallix& root, const std::string& dateText,
                   const std::string& path) {
  switch (format) {
    case OwnFormat::Html:
      ReplaceFileAtomically(path, HtmlReport(root, dateText));
      return;
    case OwnFormat::Csv:
      ReplaceFileAtomically(path, CsvReport(root));
      return;
  }
}

}  // namespace tallix::report
