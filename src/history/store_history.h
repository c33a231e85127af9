#pragma once
// The history folder of surveys: before a survey writes the store, the store as it was (the
// tree of the survey before) is kept there as db-YYYYMMDD-HHMMSS.dat, named by the time it
// was written, and only the newest few are kept.
#include <string>
#include <vector>

namespace tallix {

struct HistoryReport {
  std::string kept;                  // the file made; empty when that tree was kept already
  std::vector<std::string> removed;  // history files removed as too old
  // History files that are no readable store, each with the reason; they stay where they
  // are until they are old enough to go.
  std::vector<std::string> damaged;
  // History files that could not be removed, each with the reason.
  std::vector<std::string> notRemoved;
};

// Copies `store` into `folder` (made when missing) and then removes all but the newest
// `keep` history files (files named as this function names them; any other file is left
// alone). The copy is named by the store header's date, or by `now` (a TDateTime) when that
// date is no time; a name taken by other bytes gets a suffix -2, -3 ... A failure to copy
// throws tallix::Exception (the history is then as it was).
HistoryReport KeepInHistory(const std::string& store, const std::string& folder, int keep,
                            double now);

// "db-YYYYMMDD-HHMMSS.dat" of the TDateTime `stamp`, with "-N" before ".dat" when n > 1.
std::string HistoryFileName(double stamp, int n = 1);

}  // namespace tallix
