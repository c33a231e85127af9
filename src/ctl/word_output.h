#pragma once
// tallixctl report --word: a report filled in Word (through its automation, Windows only).
#include <string>

#include "model/tallix.h"
#include "report/word_report.h"

namespace tallix {

// Fills TEMPLATE for every host of `root` and saves it as `base` plus each format's
// extension; prints the files saved. Fails (ending the command with status 1) when Word cannot
// be started, the filling fails, or a chosen format was not saved.
void WordReport(TTallix& root, const std::string& templatePath, const std::string& base,
                report::TReportFormats formats);

}  // namespace tallix
