#pragma once
// TDateTime: days since 1899-12-30, the fraction being the local time of day.
#include <cstdint>
#include <string>

namespace tallix {

// The user's regional formats, as the platform's date and number texts use them.
// Patterns use d, dd, M, MM, yy, yyyy, h, hh, H, HH, m, mm, s, ss; anything else is copied.
struct LocaleFormats {
  std::string decimalSeparator = ".";
  std::string shortDate = "dd.MM.yyyy";
  std::string longTime = "HH:mm:ss";
};

// The formats of this process; the Windows program sets them from the user's settings at
// start. A copy is returned, so a reader on another thread never sees a change half-made.
LocaleFormats UserLocale();
void SetUserLocale(const LocaleFormats& formats);

struct CivilTime {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, millisecond = 0;
};

double EncodeDateTime(const CivilTime& t);
CivilTime DecodeDateTime(double dt);
double NowDateTime();

std::string FormatPattern(const CivilTime& t, const std::string& pattern);
// Short date, a blank and the long time; the time is left out at exactly midnight.
std::string DateTimeToStr(double dt, const LocaleFormats& formats = UserLocale());

}  // namespace tallix
