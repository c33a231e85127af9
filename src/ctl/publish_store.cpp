#include "ctl/publish_store.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <unordered_map>

#include "backends/odbc/odbc_database.h"
#include "base/error.h"
#include "platform/wide.h"
#include "publish/connection_string.h"
#include "text/datetime.h"

namespace tallix {

namespace {

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &size) ? platform::Narrow(name) : "localhost";
}

std::string FullPath(const std::string& path) {
  const std::wstring wide = platform::Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  full.resize(written);
  return platform::Narrow(full);
}

db::Timestamp UtcNow() {
  SYSTEMTIME t;
  GetSystemTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// A store's dates are the local time of the machine that surveyed; this machine's time
// zone rules (daylight saving of that date included) turn them into UTC. A tree holds few
// distinct dates (one a class and survey), so each is turned once.
class LocalToUtc {
 public:
  LocalToUtc() : haveZone_(GetTimeZoneInformation(&zone_) != TIME_ZONE_ID_INVALID) {}
  db::Timestamp operator()(double dateTime) {
    const auto found = done_.find(dateTime);
    if (found != done_.end()) return found->second;
    const CivilTime c = DecodeDateTime(dateTime);
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(c.year);
    local.wMonth = static_cast<WORD>(c.month);
    local.wDay = static_cast<WORD>(c.day);
    local.wHour = static_cast<WORD>(c.hour);
    local.wMinute = static_cast<WORD>(c.minute);
    local.wSecond = static_cast<WORD>(c.second);
    SYSTEMTIME utc{};
    if (!TzSpecificLocalTimeToSystemTime(haveZone_ ? &zone_ : nullptr, &local, &utc)) utc = local;
    const db::Timestamp t{utc.wYear, utc.wMonth, utc.wDay, utc.wHour, utc.wMinute, utc.wSecond};
    return done_.emplace(dateTime, t).first->second;
  }

 private:
  TIME_ZONE_INFORMATION zone_{};
  bool haveZone_;
  std::unordered_map<double, db::Timestamp> done_;
};

}  // namespace

publish::PublishSummary PublishStore(const TTallix& root, const std::string& storePath,
                                     const PublishRequest& request) {
  const std::string connection = publish::ConnectionArgument(request.connection);
  publish::PublishOptions options;
  options.site = request.site.empty() ? ComputerName() : request.site;
  options.store = FullPath(storePath);
  options.published = UtcNow();
  options.keepRuns = request.keepRuns;
  options.localToUtc = [toUtc = std::make_shared<LocalToUtc>()](double t) { return (*toUtc)(t); };
  try {
    const std::unique_ptr<db::Connection> db = odbc::Connect(connection);
    return publish::Publish(*db, root, options);
  } catch (const std::exception& e) {
    throw Exception(std::string("Публикация в базу данных не удалась: ") + e.what());
  }
}

std::string PublishSummaryText(const publish::PublishSummary& s) {
  std::string text = "Опубликовано: прогон " + std::to_string(s.runId) + ", компьютеров " +
                     std::to_string(s.hosts) + ", строк значений " + std::to_string(s.lines);
  if (s.runsRemoved) text += "; удалено старых прогонов: " + std::to_string(s.runsRemoved);
  return text + "\n";
}

}  // namespace tallix
