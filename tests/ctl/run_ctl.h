#pragma once
// Runs the real tallixctl beside the test program as a child process, in a scratch folder.
#include <string>
#include <vector>

namespace tallix {

struct CtlResult {
  int status = -1;
  std::string out;  // stdout bytes
  std::string err;  // stderr bytes
};

// `folder` is the test's scratch folder (the captured output goes to files of its own in the
// system's temporary folder); arguments are UTF-8.
CtlResult RunCtl(const std::string& folder, const std::vector<std::string>& args);

}  // namespace tallix
