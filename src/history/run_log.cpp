/*
 * Formats the record of a run as text and appends text to a log file. RunLogText extends the line
 * from RunLogLine with the given-up items; neither ends in a line break, because AppendRunLog adds
 * the closing CR LF.
 */
#include "history/run_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/error.h"
#include "text/datetime.h"
#ifdef _WIN32
#include "text/utf.h"
#endif

namespace tallix {

std::string RunLogLine(const RunRecord& r) {
  const CivilTime t = DecodeDateTime(r.started);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  std::string line = std::string(stamp) + "  ";
  // Failure takes precedence: a run that failed and was also stopped is logged as failed only.
  if (!r.failure.empty()) {
    std::string message = r.failure;
    // Characters are replaced one for one, so a CR LF in the message becomes two blanks.
    for (char& c : message)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    line += "failed: " + message + "; ";
  } else if (r.stopped) {
    line += "stopped; ";
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", r.seconds);
  line += "hosts surveyed: " + std::to_string(r.hostsSurveyed) +
          ", given up: " + std::to_string(r.givenUp) +
          ", lines added: " + std::to_string(r.linesAdded) +
          ", changed: " + std::to_string(r.linesChanged) + ", duration: " + seconds + " s";
  return line;
}

std::string RunLogText(const RunRecord& r) {
  std::string text = RunLogLine(r);
  for (std::string item : r.givenUpItems) {
    for (char& c : item)
      if (c == '\n' || c == '\r') c = ' ';
    text += "\r\n  given up: " + item;
  }
  return text;
}

void AppendRunLog(const std::string& path, const std::string& line) {
#ifdef _WIN32
  // The narrow fopen would not take the path as UTF-8 under every code page, hence UTF-16. Binary
  // mode keeps CR LF from being written as CR CR LF.
  const std::u16string wide = Utf8ToUtf16(path);
  std::FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"ab");
#else
  std::FILE* f = std::fopen(path.c_str(), "ab");
#endif
  if (!f) throw Exception("Cannot open the run log \"" + path + "\": " + std::strerror(errno));
  const std::string record = line + "\r\n";
  const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  // Buffered bytes may reach the file only here, so a failed close counts as a failed write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) throw Exception("Cannot write the run log \"" + path + "\"");
}

}  // namespace tallix
