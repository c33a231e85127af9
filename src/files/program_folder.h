#pragma once
// Where the running executable lies: the program's data files lie beside it.
#include <string>

namespace tallix {

// The running executable's full path (UTF-8); empty when it cannot be had.
std::string ProgramPath();
// Its folder with the trailing separator, where the program's data files lie ("WMI.lst").
std::string ProgramFolder();

}  // namespace tallix
