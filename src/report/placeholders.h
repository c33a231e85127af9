#pragma once
// The date placeholders of a report's main text: "[DateTime]" and "[Date]", each replaced
// once by Word's find (backwards from the end, without regard to case).
#include <functional>

#include "report/automation.h"

namespace tallix::report {

// The clock of a report: the current local date and time as a TDateTime.
using Clock = std::function<double()>;

// "[DateTime]" becomes the short date, a blank and the long time (the time left out at
// exactly midnight); "[Date]" the short date, both in the user's regional formats.
void ReplaceDates(automation::Object& document, const Clock& now);

}  // namespace tallix::report
