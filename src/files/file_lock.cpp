// The portable half of the lock: what a lock file says and how it is shown.
#include "files/file_lock.h"

#include "files/files.h"

namespace tallix {

std::string DescribeHolder(const std::string& content) {
  std::string line;
  for (char c : content) {
    if (c == '\r' || c == '\n') break;
    // A planted file may hold anything: keep printable bytes only, and not too many.
    if (static_cast<unsigned char>(c) >= 32 && c != 127) line += c;
    if (line.size() >= 200) break;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.empty()) return "другая программа";
  const size_t blank = line.rfind(' ');
  if (blank != std::string::npos && blank + 1 < line.size() &&
      line.find_first_not_of("0123456789", blank + 1) == std::string::npos)
    return line.substr(0, blank) + " (процесс " + line.substr(blank + 1) + ")";
  return line;
}

std::string LockHolder(const std::string& path) {
  std::string content;
  if (!ReadWholeFile(path, content)) return "другая программа";
  return DescribeHolder(content);
}

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_)) {
  other.handle_ = kNone;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    path_ = std::move(other.path_);
    other.handle_ = kNone;
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

}  // namespace tallix
