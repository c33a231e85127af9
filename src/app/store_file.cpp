#include "app/store_file.h"

#include <windows.h>

#include <vector>

#include "app/ui/win_text.h"

namespace tallix::app {

std::wstring ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::string ExecutableFolder() {
  const std::wstring path = ExecutablePath();
  const size_t slash = path.find_last_of(L"\\/");
  return platform::Narrow(slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1));
}

std::string SetAsideDamagedFile(const std::string& path) {
  const std::wstring source = platform::Wide(path);
  for (int n = 1; n <= 999; ++n) {
    const std::string copy = path + ".bad" + (n == 1 ? std::string() : std::to_string(n));
    if (CopyFileW(source.c_str(), platform::Wide(copy).c_str(), TRUE)) return copy;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace tallix::app
