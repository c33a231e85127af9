#pragma once
// The program's version, as "tallixctl --version" prints it.
#include <string>

namespace tallix {

// On Windows the version resource of the running executable (what Explorer shows), elsewhere
// the same number as built in.
std::string ProgramVersion();

}  // namespace tallix
