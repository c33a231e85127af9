#include "app/store_location.h"

#include <windows.h>

#include "app/ui/win_text.h"

namespace tallix::app {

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
