// The parts of the file helpers that need no system call of their own.
#include "files/file_reader.h"
#include "files/files.h"

namespace tallix {

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool ReadFileStart(const std::string& path, size_t count, std::string& data, uint64_t& size,
                   std::string* reason) {
  FileReader file;
  if (!file.Open(path, reason)) return false;
  size = file.Size();
  data.assign(count, '\0');
  size_t got = 0;
  if (!file.Read(data.data(), count, got, reason)) return false;
  data.resize(got);
  return true;
}

}  // namespace tallix
