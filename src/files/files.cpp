// The parts of the file helpers that need no system call.
#include "files/files.h"

namespace tallix {

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace tallix
