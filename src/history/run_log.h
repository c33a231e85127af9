#pragma once
// The run log of scheduled surveys: one line appended per run, so that a run nobody watched
// leaves a trace of what it did, or of why it failed.
#include <string>
#include <vector>

namespace tallix {

struct RunRecord {
  double started = 0;  // TDateTime, local time
  long long hostsSurveyed = 0, givenUp = 0, linesAdded = 0, linesChanged = 0;
  double seconds = 0;
  bool stopped = false;
  std::string failure;  // non-empty: the run failed with this message
  long long classesGivenUp = 0;
  // What was given up and why ("HOST/CLASS: timed out after S s"), each logged on a line of
  // its own below the run's.
  std::vector<std::string> givenUpItems;
};

// "YYYY-MM-DD HH:MM:SS  hosts surveyed: N, given up: N, lines added: N, changed: N,
// duration: S s", with "stopped; " or "failed: MESSAGE; " after the time. One line: any
// line break in the message becomes a blank.
std::string RunLogLine(const RunRecord& record);
// The run's line, then "  given up: ITEM" for every item given up, joined by CR LF.
std::string RunLogText(const RunRecord& record);

// Appends `line` and CR LF to the file (made when missing) in one write. Throws
// tallix::Exception when the file cannot be opened or written.
void AppendRunLog(const std::string& path, const std::string& line);

}  // namespace tallix
