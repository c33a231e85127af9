#include "report/own_reports.h"

#include "files/replacing_file.h"
#include "report/csv_report.h"
#include "report/html_report.h"

namespace tallix::report {

void SaveOwnReport(OwnFormat format, const TTallix& root, const std::string& dateText,
                   const std::string& path) {
  switch (format) {
    case OwnFormat::Html:
      ReplaceFileStreaming(path, [&](ByteSink& sink) { WriteHtmlReport(root, dateText, sink); });
      return;
    case OwnFormat::Csv:
      ReplaceFileStreaming(path, [&](ByteSink& sink) { WriteCsvReport(root, sink); });
      return;
  }
}

}  // namespace tallix::report
