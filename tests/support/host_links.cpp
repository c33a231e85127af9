#include "host_links.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch_dir.h"
#include "text/utf.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tallix::testing {

#ifdef _WIN32
namespace {

namespace fs = std::filesystem;

// How long a host command may take before the test gives up on it: commands take tens of
// milliseconds even with every core busy, and this stays inside ctest's five minutes.
constexpr ULONGLONG kHostCommandMs = 120000;

std::wstring Wide(const std::string& utf8) {
  const std::u16string w = Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

using UnixNameFunction = char*(__cdecl*)(const wchar_t*);

UnixNameFunction WineUnixName() {
  return reinterpret_cast<UnixNameFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
}

// The host system's name of a Windows path under Wine; empty elsewhere.
std::string UnixName(const std::string& path) {
  const UnixNameFunction f = WineUnixName();
  if (!f) return {};
  char* name = f(Wide(path).c_str());
  if (!name) return {};
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

// A word the host's shell takes as it stands.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `command` in the host's shell and returns once it has ended, with its exit status.
// Wine gives no handle of a host program (it is no Windows process) nor its status, so the
// script reports its own end: the status goes into a file written under another name and
// then renamed, so that the file is there only when it is whole. Each call has a new folder
// of its own for its files, so nothing of another call, or of an earlier process with the
// same id, can pass for this one's answer.
::testing::AssertionResult HostShell(const std::string& command) {
  static int calls = 0;
  const fs::path folder =
      fs::temp_directory_path() /
      ("tallix_host_" + std::to_string(GetCurrentProcessId()) + "_" +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007) +
       "_" + std::to_string(++calls));
  std::error_code error;
  if (!fs::create_directory(folder, error))
    return ::testing::AssertionFailure() << "no new folder " << Utf8(folder) << " for `" << command
                                         << "`: " << (error ? error.message() : "it exists");
  const std::string unixFolder = UnixName(Utf8(folder));
  if (unixFolder.empty())
    return ::testing::AssertionFailure() << "no host name for " << Utf8(folder);
  const std::string output = unixFolder + "/output", status = unixFolder + "/status";
  {
    std::ofstream script(folder / "run.sh", std::ios::binary);
    script << "exec </dev/null >" << Quoted(output) << " 2>&1\n"
           << "(" << command << ")\n"
           << "echo $? >" << Quoted(status + ".part") << " && mv " << Quoted(status + ".part")
           << " " << Quoted(status) << "\n";
    if (!script.flush())
      return ::testing::AssertionFailure() << "cannot write " << Utf8(folder / "run.sh");
  }
  std::wstring line = L"Z:\\bin\\sh \"" + Wide(unixFolder + "/run.sh") + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return ::testing::AssertionFailure()
           << "the host's shell did not start for `" << command << "`: error " << GetLastError();
  if (pi.hThread) CloseHandle(pi.hThread);
  if (pi.hProcess) CloseHandle(pi.hProcess);
  const std::wstring statusName = (folder / "status").wstring();
  const ULONGLONG deadline = GetTickCount64() + kHostCommandMs;
  while (GetFileAttributesW(statusName.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() >= deadline)
      return ::testing::AssertionFailure()
             << "`" << command << "` did not end within " << kHostCommandMs / 1000
             << " s (its output and status would come into " << Utf8(folder) << ")";
    Sleep(10);
  }
  const std::string statusText = ReadFile(folder / "status");
  const std::string said = ReadFile(folder / "output");
  for (const char* name : {"run.sh", "output", "status"}) fs::remove(folder / name, error);
  fs::remove(folder, error);
  char* end = nullptr;
  const long code = std::strtol(statusText.c_str(), &end, 10);
  if (statusText.empty() || std::string(end) != "\n")
    return ::testing::AssertionFailure()
           << "`" << command << "` left a status of \"" << statusText << "\"";
  if (code != 0)
    return ::testing::AssertionFailure() << "`" << command << "` ended with status " << code
                                         << (said.empty() ? "" : ": ") << said;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowsDid(bool done, const char* what, const std::string& path) {
  const DWORD err = GetLastError();
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " " << path << ": error " << err;
}

}  // namespace

bool CanMakeSymlinks() {
  if (WineUnixName()) return true;  // the host's ln makes them
  // Windows itself makes them in developer mode or with the privilege only.
  static const bool can = [] {
    const std::wstring probe =
        (fs::temp_directory_path() /
         ("tallix_link_probe_" + std::to_string(GetCurrentProcessId()) + "_" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
            .wstring();
    if (!CreateSymbolicLinkW(probe.c_str(), L"nowhere",
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
      return false;
    DeleteFileW(probe.c_str());
    return true;
  }();
  return can;
}

::testing::AssertionResult MakeSymlink(const std::string& target, const std::string& link) {
  if (WineUnixName()) {
    const std::string unixTarget = UnixName(target), unixLink = UnixName(link);
    if (unixTarget.empty() || unixLink.empty())
      return ::testing::AssertionFailure() << "no host names for " << target << " and " << link;
    // -T: a folder at the link's name is refused, as symlink(2) refuses it, instead of
    // getting the link inside.
    return HostShell("ln -s -T " + Quoted(unixTarget) + " " + Quoted(unixLink));
  }
  const DWORD folder = std::filesystem::is_directory(std::filesystem::u8path(target))
                           ? SYMBOLIC_LINK_FLAG_DIRECTORY
                           : 0;
  return WindowsDid(CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                                        folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE),
                    "cannot make the link", link);
}

::testing::AssertionResult MakeFifo(const std::string& path) {
  const std::string unixPath = UnixName(path);
  if (unixPath.empty()) return ::testing::AssertionFailure() << "no FIFOs here: " << path;
  return HostShell("mkfifo " + Quoted(unixPath));
}

::testing::AssertionResult RemovePlanted(const std::string& path) {
  if (WineUnixName()) {
    const std::string unixPath = UnixName(path);
    if (unixPath.empty()) return ::testing::AssertionFailure() << "no host name for " << path;
    const std::string name = Quoted(unixPath);
    return HostShell("if [ -d " + name + " ] && [ ! -L " + name + " ]; then rmdir " + name +
                     "; else rm " + name + "; fi");
  }
  const std::wstring wide = Wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES &&
                      (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
                      !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  return WindowsDid(folder ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str()),
                    "cannot remove", path);
}

#else

namespace {

::testing::AssertionResult Did(bool done, const char* what, const std::string& path) {
  const int err = errno;
  if (done) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << what << " " << path << ": " << std::strerror(err);
}

}  // namespace

bool CanMakeSymlinks() { return true; }

::testing::AssertionResult MakeSymlink(const std::string& target, const std::string& link) {
  return Did(::symlink(target.c_str(), link.c_str()) == 0, "cannot make the link", link);
}

::testing::AssertionResult MakeFifo(const std::string& path) {
  return Did(::mkfifo(path.c_str(), 0600) == 0, "cannot make the FIFO", path);
}

::testing::AssertionResult RemovePlanted(const std::string& path) {
  struct stat st;
  const bool folder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return Did((folder ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) == 0, "cannot remove", path);
}

#endif

}  // namespace tallix::testing
