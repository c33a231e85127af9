#include "run_ctl.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "files/files.h"
#include "files/program_folder.h"

#ifdef _WIN32
#include <process.h>

#include "platform/wide.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tallix {

namespace {

#ifdef _WIN32
// Quoted as CommandLineToArgvW splits it: backslashes before a quote are doubled.
std::string Quote(const std::string& arg) {
  std::string q = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    q += c;
  }
  q.append(slashes * 2, '\\');
  return q + "\"";
}
const char kProgram[] = "tallixctl.exe";
#else
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
const char kProgram[] = "tallixctl";
#endif

#ifdef _WIN32
int ProcessId() { return _getpid(); }
#else
int ProcessId() { return static_cast<int>(getpid()); }
#endif

}  // namespace

CtlResult RunCtl(const std::string& /*folder*/, const std::vector<std::string>& args) {
  // Output files of their own for every run, outside the test's folder: a program the command
  // started (the Word double's local server, a service Wine starts on first use) may outlive it
  // with the redirected output still open. Under Wine the next run could then not open a file of
  // that name at all, and the test's folder could not be removed. Tests run commands from two
  // threads at once, so the count is atomic: two runs must never share a name.
  static std::atomic<int> runs{0};
  const std::string name =
      (std::filesystem::temp_directory_path() /
       ("tallix-ctl-" + std::to_string(ProcessId()) + "-" + std::to_string(++runs)))
          .string();
  const std::string outFile = name + ".out";
  const std::string errFile = name + ".err";
  std::string line = Quote(ProgramFolder() + kProgram);
  for (const std::string& a : args) line += " " + Quote(a);
  line += " >" + Quote(outFile) + " 2>" + Quote(errFile);

  CtlResult r;
#ifdef _WIN32
  // cmd /c drops the outer pair of quotes and keeps the rest as it stands.
  r.status = _wsystem(platform::Wide("\"" + line + "\"").c_str());
#else
  const int status = std::system(line.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  ReadWholeFile(outFile, r.out);
  ReadWholeFile(errFile, r.err);
  std::error_code ignored;  // still open in a program that outlives the run: left to the system
  std::filesystem::remove(outFile, ignored);
  std::filesystem::remove(errFile, ignored);
#ifdef _WIN32
  // Console text on Windows ends its lines in CR LF.
  for (std::string* s : {&r.out, &r.err})
    for (size_t i = s->find("\r\n"); i != std::string::npos; i = s->find("\r\n", i)) s->erase(i, 1);
#endif
  return r;
}

}  // namespace tallix
