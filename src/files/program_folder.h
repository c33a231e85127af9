#pragma once
#include <string>

namespace tallix {

// The folder of the running executable with its trailing separator, where the program's
// data files lie ("WMI.lst").
std::string ProgramFolder();

}  // namespace tallix
