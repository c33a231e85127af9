/*
 * Tells a document's format from its first bytes and, outside Windows, has LibreOffice turn a file
 * into RTF. The conversion runs in a child process, and its exit status and then the output file
 * decide the result. Profile and output share one scratch folder, removed before either result is
 * returned.
 */
#include "converter.h"

#include <filesystem>

#include "files/files.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tallix::word_double {

// Data shorter than a signature, even empty, just fails to match and ends as Unknown.
DocumentKind KindOf(const std::string& data) {
  if (data.compare(0, 5, "{\\rtf") == 0) return DocumentKind::Rtf;
  if (data.compare(0, 4, "\xD0\xCF\x11\xE0") == 0) return DocumentKind::Word97;
  if (data.compare(0, 4, "PK\x03\x04") == 0) return DocumentKind::Ooxml;
  return DocumentKind::Unknown;
}

#ifndef _WIN32

bool ConvertToRtf(const std::string& path, std::string& rtf, std::string& reason) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path scratch =
      fs::temp_directory_path() / ("tallix_word_double_" + std::to_string(getpid()) + "_" +
                                   std::to_string(std::hash<std::string>{}(path) % 100000));
  // Process ids recur, so a leftover folder could pass off an old result as this one.
  fs::remove_all(scratch, ignored);
  fs::create_directories(scratch / "out");
  // With a profile of its own the run does not hand its work to a LibreOffice already open.
  const std::string profile = "-env:UserInstallation=file://" + (scratch / "profile").string();
  const std::string out = (scratch / "out").string();
  const pid_t child = fork();
  if (child == 0) {
    // Its chatter stays out of the test's output.
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("soffice", "soffice", profile.c_str(), "--headless", "--convert-to", "rtf", "--outdir",
           out.c_str(), path.c_str(), static_cast<char*>(nullptr));
    // Reached only when execlp fails; _exit leaves the parent's copied stdio buffers and exit
    // handlers alone.
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    reason = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? "LibreOffice is not installed"
                                                             : "LibreOffice failed";
    fs::remove_all(scratch, ignored);
    return false;
  }
  // The output keeps the input's base name: in/report.doc gives out/report.rtf.
  const fs::path converted = scratch / "out" / fs::path(path).filename().replace_extension(".rtf");
  const bool read = ReadWholeFile(converted.string(), rtf);
  fs::remove_all(scratch, ignored);
  if (!read) reason = "LibreOffice wrote no RTF";
  return read;
}

#else

bool ConvertToRtf(const std::string&, std::string&, std::string& reason) {
  reason = "no converter in the Windows build of the double";
  return false;
}

#endif

}  // namespace tallix::word_double
