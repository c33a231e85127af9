#pragma once
// The user's regional settings, read once at start and handed to SetUserLocale.
#include "text/datetime.h"

namespace tallix::platform {

// Decimal separator, short date and time patterns of the user's locale; an entry that
// cannot be read keeps its default.
LocaleFormats ReadUserLocale();

}  // namespace tallix::platform
