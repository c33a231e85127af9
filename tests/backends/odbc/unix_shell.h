#pragma once
// Runs a shell command as a Unix program from a test under Wine, and waits for it: Wine
// neither waits for a Unix program nor passes its exit status back, so the script writes
// its output and then its status to files the test waits for.
#include <string>

namespace tallix::testing {

struct ShellResult {
  int status = -1;
  std::string output;  // stdout and stderr
};

ShellResult RunUnixShell(const std::string& command);

// A Unix path as the Windows side reaches it (drive Z: is the root).
std::string WindowsPathOf(const std::string& unixPath);

}  // namespace tallix::testing
