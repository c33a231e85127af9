// The lock on Windows: the lock file opened with no write sharing, and deleted through that
// handle as it is let go; the system closes the handle when the process ends, however it ends.
#include <windows.h>

#include "base/error.h"
#include "files/file_lock.h"
#include "files/files.h"
#include "files/final_path_win.h"
#include "files/system_error_text.h"
#include "text/utf.h"

namespace tallix {

namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string w = Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

[[noreturn]] void CannotCreate(const std::string& path, DWORD err) {
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, SystemErrorText(err)}));
}

[[noreturn]] void NotALockFile(const std::string& path) {
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, kNotALockFile}));
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Where the name's folder really is, plus the name: what the lock file's own final path is
// unless the name itself is a link.
std::wstring ExpectedFinalPath(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string name = path.substr(folder.size());
  const std::wstring base = FinalPathOf(Wide(folder.empty() ? "." : folder));
  if (base.empty()) return {};
  const bool separated = base.back() == L'\\' || base.back() == L'/';
  return base + (separated ? L"" : L"\\") + Wide(name);
}

// A regular file with one name, no reparse point, reached by its own name. Under Wine a
// symbolic link of the host system shows no reparse point and the target's attributes, but
// the handle's final path is the target's.
bool IsLockFile(HANDLE h, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  if (info.nNumberOfLinks != 1) return false;
  const std::wstring final = FinalPath(h);
  const std::wstring expected = ExpectedFinalPath(path);
  return final.empty() || expected.empty() || SameText(final, expected);
}

// A link that leads nowhere: the name exists (CREATE_NEW refuses it) yet opens as nothing.
bool IsDanglingLink(const std::string& path) {
  const DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string ProgramFileName() {
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  if (n == 0 || n >= std::size(buf)) return "program";
  std::u16string path(buf, buf + n);
  const size_t slash = path.find_last_of(u"\\/");
  return Utf16ToUtf8(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string ThisProcessAsHolder() {
  return ProgramFileName() + " " + std::to_string(GetCurrentProcessId());
}

FileLock FileLock::Acquire(const std::string& path) {
  const std::wstring wide = Wide(path);
  int dangling = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Others may read who holds it, but no one may open it for writing while it is held. The
    // name is opened as it is, never through a link, and a new file is made only where
    // nothing lies (CREATE_NEW does not follow a link that leads nowhere either).
    const DWORD access = GENERIC_READ | GENERIC_WRITE | DELETE;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h =
        CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
      h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ, nullptr, CREATE_NEW, flags, nullptr);
      if (h == INVALID_HANDLE_VALUE &&
          (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS)) {
        // Another writer made it a moment ago, or a link that leads nowhere lies there (seen
        // again and again, not once by a race with a holder letting go).
        if (IsDanglingLink(path) && ++dangling >= 3) NotALockFile(path);
        continue;
      }
    }
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      // A lock file about to be deleted by its last holder refuses new opens as well; a folder
      // that refuses new files says the same, but then there is no lock file.
      const bool held =
          err == ERROR_SHARING_VIOLATION || (err == ERROR_ACCESS_DENIED && FileExists(path));
      if (!held && FolderExists(path)) NotALockFile(path);
      if (!held) CannotCreate(path, err);
      const std::string holder = LockHolder(path);
      throw EFileLocked(Format("File \"%s\" is locked by %s.", {path, holder}), holder);
    }
    // Nothing is truncated or written before the file is known to be a lock file of its own.
    if (!IsLockFile(h, path)) {
      CloseHandle(h);
      NotALockFile(path);
    }
    const std::string content = ThisProcessAsHolder() + "\r\n";
    DWORD written = 0;
    if (!SetEndOfFile(h) ||
        !WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr)) {
      const DWORD err = GetLastError();
      CloseHandle(h);
      CannotCreate(path, err);
    }
    return FileLock(reinterpret_cast<intptr_t>(h), path);
  }
  CannotCreate(path, ERROR_SHARING_VIOLATION);
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  // The handle was checked to be the lock file itself when it was taken: deleting through it
  // removes that file and nothing else. A process that ends without this leaves the file,
  // which the next writer takes over.
  FILE_DISPOSITION_INFO disposition{TRUE};
  SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(h);
  handle_ = kNone;
}

}  // namespace tallix
