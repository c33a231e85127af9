// The lock on Windows: the lock file opened with no write sharing and deleted on close; the
// system closes the handle when the process ends, however it ends.
#include <windows.h>

#include "base/error.h"
#include "files/file_lock.h"
#include "files/files.h"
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
  // Others may read who holds it, but no one may open it for writing while it is held.
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    // A lock file about to be deleted by its last holder refuses new opens as well; a folder
    // that refuses new files says the same, but then there is no lock file.
    const bool held =
        err == ERROR_SHARING_VIOLATION || (err == ERROR_ACCESS_DENIED && FileExists(path));
    if (!held) CannotCreate(path, err);
    const std::string holder = LockHolder(path);
    throw EFileLocked(Format("File \"%s\" is locked by %s.", {path, holder}), holder);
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

void FileLock::Release() {
  if (handle_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

}  // namespace tallix
