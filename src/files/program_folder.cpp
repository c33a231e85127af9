/*
 * Asks the system for the running executable's path and cuts the file name off to get its folder;
 * a failed query travels through both functions as an empty string.
 */
#include "files/program_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#include <system_error>
#endif

#include "files/files.h"
#include "text/utf.h"

namespace tallix {

std::string ProgramPath() {
#ifdef _WIN32
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    // A cut path returns the full buffer size, so only a smaller n is complete; otherwise 260
    // characters grow to 520 and so on.
    if (n < path.size()) return Utf16ToUtf8(std::u16string(path.begin(), path.begin() + n));
    path.resize(path.size() * 2);  // truncated: try a larger buffer
  }
#else
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
#endif
}

std::string ProgramFolder() {
  const std::string path = ProgramPath();
  return path.empty() ? std::string() : FolderOf(path);
}

}  // namespace tallix
