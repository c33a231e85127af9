#include "history/run_log.h"

#include <cerrno>
#include <cstdio>

#include "base/error.h"
#include "files/system_error_text.h"
#include "text/datetime.h"
#ifdef _WIN32
#include "text/utf.h"
#endif

namespace tallix {

namespace {

// One line of the log, whatever the message holds.
std::string OneLine(std::string message) {
  for (char& c : message)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return message;
}

}  // namespace

std::string RunLogLine(const RunRecord& r) {
  const CivilTime t = DecodeDateTime(r.started);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  std::string line = std::string(stamp) + "  ";
  if (!r.failure.empty()) {
    line += "failed: " + OneLine(r.failure) + "; ";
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
  for (const std::string& item : r.givenUpItems) text += "\r\n  given up: " + OneLine(item);
  return text;
}

void AppendRunLog(const std::string& path, const std::string& lines) {
#ifdef _WIN32
  const std::u16string wide = Utf8ToUtf16(path);
  std::FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"ab");
#else
  std::FILE* f = std::fopen(path.c_str(), "ab");
#endif
#ifdef _WIN32
  // The system's own code, for the system's own text.
  const uint32_t error = static_cast<uint32_t>(_doserrno);
#else
  const uint32_t error = static_cast<uint32_t>(errno);
#endif
  if (!f)
    throw Exception("не удается открыть журнал прогонов \"" + path +
                    "\": " + SystemErrorText(error));
  const std::string text = lines + "\r\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) throw Exception("не удается записать журнал прогонов \"" + path + "\"");
}

}  // namespace tallix
