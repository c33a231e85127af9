/*
 * Reads the four-part file version from the running executable's own version resource on Windows;
 * if a step of that lookup fails, and on other systems, the built-in TALLIX_VERSION_TEXT is
 * returned instead.
 */
#include "ctl/version.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

#include "tallix_version.h"

namespace tallix {

std::string ProgramVersion() {
#ifdef _WIN32
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  DWORD handle = 0;
  const DWORD size = length ? GetFileVersionInfoSizeW(path, &handle) : 0;
  std::vector<unsigned char> block(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoSize = 0;
  if (size && GetFileVersionInfoW(path, 0, size, block.data()) &&
      VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &infoSize) && info &&
      infoSize >= sizeof(VS_FIXEDFILEINFO))
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
#endif
  return TALLIX_VERSION_TEXT;
}

}  // namespace tallix
