/*
 * Writes the command into a script, starts it with /bin/sh and polls until a status file appears,
 * which is the sign that the command has ended. Paths come in two spellings, plain for the shell
 * and with Z: for Windows calls. The files of one run share a base name built from the process id
 * and a counter.
 */
#include "unix_shell.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tallix::testing {

namespace {

// The inner block closes the stream first, because Windows does not delete a file that is still
// open without delete sharing.
std::string ReadAndDelete(const std::string& path) {
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  DeleteFileA(path.c_str());
  return text;
}

}  // namespace

std::string WindowsPathOf(std::string const& unixPath) {
  std::string p = unixPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return "Z:" + p;
}

ShellResult RunUnixShell(const std::string& command) {
  static int runs = 0;
  const std::string base = "/tmp/tallix_odbc_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(++runs);
  {
    std::ofstream script(WindowsPathOf(base + ".sh"), std::ios::binary);
    // The parentheses send the output of a compound command to one file. The status is written
    // under another name and then renamed, so the poll cannot find it half written.
    script << "(" << command << ") >" << base << ".out 2>&1\necho $? >" << base << ".tmp && mv "
           << base << ".tmp " << base << ".status\n";
  }
  std::wstring line = L"/bin/sh ";
  for (char c : base + ".sh") line += static_cast<wchar_t>(c);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ShellResult r;
  if (CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const std::string statusFile = WindowsPathOf(base + ".status");
    // Sleeps 5 ms at a time, up to 60 seconds in total. If the time runs out or the start fails,
    // status stays -1.
    for (int waited = 0; waited < 60000; waited += 5) {
      if (GetFileAttributesA(statusFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
        r.status = std::atoi(ReadAndDelete(statusFile).c_str());
        break;
      }
      Sleep(5);
    }
  }
  r.output = ReadAndDelete(WindowsPathOf(base + ".out"));
  DeleteFileA(WindowsPathOf(base + ".sh").c_str());
  return r;
}

}  // namespace tallix::testing
