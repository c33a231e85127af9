#include "text/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace tallix {

namespace {

std::mutex& LocaleMutex() {
  static std::mutex m;
  return m;
}
LocaleFormats& LocaleStore() {
  static LocaleFormats formats;
  return formats;
}

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

constexpr int64_t kEpochOffset = 25569;  // 1970-01-01 as a TDateTime

std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

LocaleFormats UserLocale() {
  std::lock_guard lock(LocaleMutex());
  return LocaleStore();
}

void SetUserLocale(const LocaleFormats& formats) {
  std::lock_guard lock(LocaleMutex());
  LocaleStore() = formats;
}

double EncodeDateTime(const CivilTime& t) {
  const double days = static_cast<double>(DaysFromCivil(t.year, t.month, t.day) + kEpochOffset);
  const double frac =
      (t.hour * 3600000.0 + t.minute * 60000.0 + t.second * 1000.0 + t.millisecond) / 86400000.0;
  // Before the epoch the fraction still counts forward in time (the platform's rule).
  return days >= 0 ? days + frac : days - frac;
}

CivilTime DecodeDateTime(double dt) {
  CivilTime t;
  if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) return t;
  double whole = std::trunc(dt);
  double frac = std::fabs(dt - whole);
  int64_t ms = std::llround(frac * 86400000.0);
  if (ms >= 86400000) {
    // The time of day counts forward on both sides of the epoch: the next day is +1.
    ms -= 86400000;
    whole += 1;
  }
  CivilFromDays(static_cast<int64_t>(whole) - kEpochOffset, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

double NowDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &secs);
#else
  localtime_r(&secs, &local);
#endif
  CivilTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDateTime(t);
}

std::string FormatPattern(const CivilTime& t, const std::string& p) {
  std::string out;
  size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    size_t n = 1;
    while (i + n < p.size() && p[i + n] == c) ++n;
    switch (c) {
      case 'd':
        out += Pad(t.day, n >= 2 ? 2 : 1);
        break;
      case 'M':
        out += Pad(t.month, n >= 2 ? 2 : 1);
        break;
      case 'y':
        out += n >= 3 ? Pad(t.year, 4) : Pad(t.year % 100, 2);
        break;
      case 'H':
        out += Pad(t.hour, n >= 2 ? 2 : 1);
        break;
      case 'h':
        out += Pad(t.hour % 12 == 0 ? 12 : t.hour % 12, n >= 2 ? 2 : 1);
        break;
      case 'm':
        out += Pad(t.minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        out += Pad(t.second, n >= 2 ? 2 : 1);
        break;
      case 't':
        out += t.hour < 12 ? "AM" : "PM";
        break;
      case '\'': {
        // quoted literal
        size_t j = i + 1;
        while (j < p.size() && p[j] != '\'') out += p[j++];
        i = j + 1;
        continue;
      }
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

std::string DateTimeToStr(double dt, const LocaleFormats& formats) {
  const CivilTime t = DecodeDateTime(dt);
  std::string s = FormatPattern(t, formats.shortDate);
  if (t.hour || t.minute || t.second || t.millisecond)
    s += " " + FormatPattern(t, formats.longTime);
  return s;
}

}  // namespace tallix
