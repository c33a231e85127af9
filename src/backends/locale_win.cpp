/*
 * Reads three regional settings of the current user through GetLocaleInfoW and returns them as
 * UTF-8 in one struct.
 */
#include "backends/locale_win.h"

#include <windows.h>

#include <string>

#include "platform/wide.h"

namespace tallix::platform {

namespace {

bool ReadEntry(LCTYPE type, std::string& out) {
  wchar_t buffer[128];
  const int n =
      GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, static_cast<int>(std::size(buffer)));
  // 0 is a failure and 1 an empty entry; both leave `out` alone. A "," gives 2.
  if (n <= 1) return false;  // the count includes the terminating null
  out = Narrow(std::wstring_view(buffer, static_cast<size_t>(n - 1)));
  return true;
}

}  // namespace

LocaleFormats ReadUserLocale() {
  LocaleFormats formats;
  ReadEntry(LOCALE_SDECIMAL, formats.decimalSeparator);
  ReadEntry(LOCALE_SSHORTDATE, formats.shortDate);
  ReadEntry(LOCALE_STIMEFORMAT, formats.longTime);
  return formats;
}

}  // namespace tallix::platform
