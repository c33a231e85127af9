#include "host_links.h"

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <string>

#include "text/utf.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tallix::testing {

#ifdef _WIN32
namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string w = Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

// The host system's name of a Windows path under Wine; empty elsewhere.
std::string UnixName(const std::string& path) {
  using Function = char*(__cdecl*)(const wchar_t*);
  const auto f = reinterpret_cast<Function>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  if (!f) return {};
  char* name = f(Wide(path).c_str());
  if (!name) return {};
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

std::string Quoted(const std::string& unixName) { return "'" + unixName + "'"; }

// Runs `command` in the host's shell and waits for it: Wine's process handle does not follow
// a host program, so the shell makes a marker file last.
bool HostShell(const std::string& command, const std::string& near) {
  // A marker of its own per call: a marker an earlier call left must never pass for this one's.
  static int calls = 0;
  const std::string marker = near + "." + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++calls) + ".done";
  const std::string unixMarker = UnixName(marker);
  if (unixMarker.empty()) return false;
  std::wstring line = Wide("Z:\\bin\\sh -c \"" + command + "; touch " + Quoted(unixMarker) + "\"");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::wstring wideMarker = Wide(marker);
  for (int i = 0; i < 1000; ++i) {
    if (GetFileAttributesW(wideMarker.c_str()) != INVALID_FILE_ATTRIBUTES) {
      DeleteFileW(wideMarker.c_str());
      return true;
    }
    Sleep(10);
  }
  return false;
}

}  // namespace

bool MakeSymlink(const std::string& target, const std::string& link) {
  const std::string unixTarget = UnixName(target), unixLink = UnixName(link);
  if (!unixTarget.empty() && !unixLink.empty())
    return HostShell("ln -s " + Quoted(unixTarget) + " " + Quoted(unixLink), link);
  const DWORD folder = std::filesystem::is_directory(std::filesystem::u8path(target))
                           ? SYMBOLIC_LINK_FLAG_DIRECTORY
                           : 0;
  return CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                             folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
}

bool MakeFifo(const std::string& path) {
  const std::string unixPath = UnixName(path);
  return !unixPath.empty() && HostShell("mkfifo " + Quoted(unixPath), path);
}

void RemovePlanted(const std::string& path) {
  const std::string unixPath = UnixName(path);
  if (!unixPath.empty()) {
    HostShell("rm -f " + Quoted(unixPath) + " 2>/dev/null || rmdir " + Quoted(unixPath), path);
  } else if (!DeleteFileW(Wide(path).c_str())) {
    RemoveDirectoryW(Wide(path).c_str());
  }
}

#else

bool MakeSymlink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

void RemovePlanted(const std::string& path) { ::unlink(path.c_str()); }

#endif

}  // namespace tallix::testing
