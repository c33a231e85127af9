#pragma once
// The run log of scheduled surveys: one line appended per run, so that a run nobody watched
// leaves a trace of what it did, or of why it failed.
#include <string>
#include <vector>

namespace tallix {

// What a run gave up, and why: `what` is a host's name.
struct GivenUp {
  std::string what;
  std::string reason;
};

struct RunRecord {
  double started = 0;  // TDateTime, local time
  long long hostsSurveyed = 0, givenUp = 0, linesAdded = 0, linesChanged = 0;
  double seconds = 0;
  bool stopped = false;
  std::string failure;               // non-empty: the run failed with this message
  std::vector<GivenUp> givenUpList;  // in the order they were given up
};

// "YYYY-MM-DD HH:MM:SS  hosts surveyed: N, given up: N, lines added: N, changed: N,
// duration: S s", with "stopped; " or "failed: MESSAGE; " after the time. One line: any
// line break in the message becomes a blank.
std::string RunLogLine(const RunRecord& record);

// "  given up: HOST: reason", one line (line breaks in the reason become blanks). The log's
// lines keep this wording in every language: scripts read them.
std::string GivenUpLine(const GivenUp& entry);

// The run's line and then a given-up line for each entry, joined by CR LF.
std::string RunLogText(const RunRecord& record);

// Appends `lines` and CR LF to the file (made when missing) in one write, so that a run's
// lines stay together. Throws tallix::Exception when the file cannot be opened or written.
void AppendRunLog(const std::string& path, const std::string& lines);

}  // namespace tallix
