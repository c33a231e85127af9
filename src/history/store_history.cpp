/*
 * Copies the current store into a history folder under a name made from its header date, then
 * lists the history files there newest first, deletes those beyond the limit and checks the
 * headers of the rest. Copying comes first and throws on failure, so old files go only once the
 * current bytes are in the folder; failed removals and damaged headers are gathered in the report
 * instead. The file names carry the order: HistoryFileName writes them and ParseHistoryName reads
 * the same form back.
 */
#include "history/store_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "base/error.h"
#include "files/files.h"
#include "store/store_header.h"
#include "text/datetime.h"

namespace tallix {

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

// The sort key of a history file name: its time and its suffix; false for any other name.
using HistoryKey = std::tuple<std::string, int>;
// The minimum of 22 characters, a name without suffix, is tested first so that the fixed positions
// can be indexed. `key` is set only on success.
bool ParseHistoryName(const std::string& name, HistoryKey& key) {
  // db-YYYYMMDD-HHMMSS.dat or db-YYYYMMDD-HHMMSS-N.dat
  if (name.size() < 22 || name.compare(0, 3, "db-") != 0 || name[11] != '-') return false;
  if (name.compare(name.size() - 4, 4, ".dat") != 0) return false;
  for (size_t i : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 17u})
    if (name[i] < '0' || name[i] > '9') return false;
  int n = 1;
  // What lies between the time and ".dat": nothing in a name of 22 characters, "-12" in one of 25,
  // which gives n = 12.
  const std::string rest = name.substr(18, name.size() - 22);
  if (!rest.empty()) {
    // One to three digits without a leading zero, and below at least 2, match the suffixes
    // KeepInHistory can create (2 to 999); "-1" and "-02" are refused.
    if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-' || rest[1] == '0') return false;
    n = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] < '0' || rest[i] > '9') return false;
      n = n * 10 + (rest[i] - '0');
    }
    if (n < 2) return false;
  }
  // The time has a fixed width, so comparing it as text gives time order; n is a number so that 10
  // sorts above 9.
  key = {name.substr(3, 15), n};
  return true;
}

// Why a file that begins with `head` and is `size` bytes long cannot be a store, as the codec
// would refuse it; empty when it may be one.
std::string HeaderFault(const std::string& head, uintmax_t size) {
  // Must come before ReadStoreHeader, which is given only a pointer and no length.
  if (head.size() < kStoreHeaderSize) return "короче заголовка базы";
  const TStoreHeader h = ReadStoreHeader(reinterpret_cast<const unsigned char*>(head.data()));
  if (h.Version != 1) return "не файл базы версии 1";
  if (h.BlockSize <= 0 || static_cast<uintmax_t>(h.BlockSize) > size)
    return "поврежденный заголовок (размер блока " + std::to_string(h.BlockSize) + ")";
  return {};
}

// Reads only the header of the file.
std::string HeaderFaultOfFile(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error) return "не читается";
#ifdef _WIN32
  std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
  std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
  if (!f) return "не открывается";
  std::string head(kStoreHeaderSize, '\0');
  // Shrinks to the bytes really read, so that HeaderFault reports a short file as too short
  // instead of seeing zero padding.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  return HeaderFault(head, size);
}

// A TDateTime that names a time a file can have been written at.
bool IsFileTime(double stamp) { return std::isfinite(stamp) && stamp > 1.0 && stamp < 2958466.0; }

}  // namespace

std::string HistoryFileName(double stamp, int n) {
  const CivilTime t = DecodeDateTime(stamp);
  char name[48];
  std::snprintf(name, sizeof name, "db-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string out = name;
  if (n > 1) out += "-" + std::to_string(n);
  return out + ".dat";
}

HistoryReport KeepInHistory(const std::string& store, const std::string& folder, int keep,
                            double now) {
  HistoryReport report;
  std::string bytes, reason;
  if (!ReadWholeFile(store, bytes, &reason))
    throw Exception("не удается сохранить \"" + store + "\" в истории: " + reason);
  const fs::path dir = PathOf(folder);
  std::error_code error;
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir, error))
    throw Exception("не удается создать папку истории \"" + folder + "\"");

  double stamp = now;
  // A store with a damaged header is still kept, but named by `now`, since its date cannot be
  // relied on.
  if (HeaderFault(bytes, bytes.size()).empty()) {
    const TStoreHeader h = ReadStoreHeader(reinterpret_cast<const unsigned char*>(bytes.data()));
    if (IsFileTime(h.Date)) stamp = h.Date;
  }
  for (int n = 1;; ++n) {
    if (n > 999)
      throw Exception("не удается сохранить \"" + store + "\" в истории: нет свободного имени");
    const fs::path target = dir / PathOf(HistoryFileName(stamp, n));
    if (fs::exists(target, error)) {
      // A file that cannot be read counts as different, so the next suffix is tried and nothing
      // already there is overwritten. Equal bytes end the search with `kept` left empty.
      std::string there;
      if (ReadWholeFile(Utf8Of(target), there) && there == bytes) break;  // kept already
      continue;
    }
    ReplaceFileAtomically(Utf8Of(target), bytes);
    report.kept = Utf8Of(target);
    break;
  }

  std::vector<std::pair<HistoryKey, fs::path>> files;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    HistoryKey key;
    if (!it->is_regular_file(error) || !ParseHistoryName(Utf8Of(it->path().filename()), key))
      continue;
    files.emplace_back(key, it->path());
  }
  // Newest first; within the same second the higher suffix counts as newer, so -3 comes before -2
  // and that before the name without suffix.
  std::sort(files.begin(), files.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = Utf8Of(files[i].second);
    // With keep = 3 the indexes 0 to 2 stay. A keep of 0 or less selects every listed file for
    // removal, the copy just made included.
    if (static_cast<int>(i) >= keep) {
      if (fs::remove(files[i].second, error))
        report.removed.push_back(name);
      else
        report.notRemoved.push_back(name + ": " + error.message());
      continue;
    }
    const std::string fault = HeaderFaultOfFile(files[i].second);
    if (!fault.empty()) report.damaged.push_back(name + ": " + fault);
  }
  return report;
}

}  // namespace tallix
