#include "run_ctl.h"

#include <cstdlib>

#include "files/files.h"
#include "files/program_folder.h"

#ifdef _WIN32
#include "platform/wide.h"
#else
#include <sys/wait.h>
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

}  // namespace

CtlResult RunCtl(const std::string& folder, const std::vector<std::string>& args) {
  const std::string outFile = folder + "/ctl.out";
  const std::string errFile = folder + "/ctl.err";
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
#ifdef _WIN32
  // Console text on Windows ends its lines in CR LF.
  for (std::string* s : {&r.out, &r.err})
    for (size_t i = s->find("\r\n"); i != std::string::npos; i = s->find("\r\n", i)) s->erase(i, 1);
#endif
  return r;
}

}  // namespace tallix
