#pragma once
// The reports the program makes itself, without an office program, as the report tab and
// tallixctl report both offer them beside Word's formats. Each is written in one step, so a
// failed write leaves the file that was there.
#include <array>
#include <string>

#include "model/tallix.h"

namespace tallix::report {

enum class OwnFormat { Html, Csv };

struct OwnReportInfo {
  OwnFormat format;
  const char* option;     // tallixctl report's option, followed by the file name
  const char* extension;  // the report tab's file: the report's base name and this
};
// In the order the report tab lists them and tallixctl makes them.
inline constexpr std::array<OwnReportInfo, 2> kOwnReports{{
    {OwnFormat::Html, "--html", ".html"},
    {OwnFormat::Csv, "--csv", ".csv"},
}};

// The report of `root` in `format` (the HTML page shows `dateText` as the report's date),
// written to `path` in one step.
void SaveOwnReport(OwnFormat format, const TTallix& root, const std::string& dateText,
                   const std::string& path);

}  // namespace tallix::report
