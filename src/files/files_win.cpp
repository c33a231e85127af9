// The file helpers on Windows: the wide file API, reasons in the system's own words
// (FormatMessageW, so a Russian system says them in Russian).
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/file_reader.h"
#include "files/files.h"
#include "files/files_win_internal.h"
#include "files/final_path_win.h"
#include "files/system_error_text.h"
#include "files/temp_names.h"
#include "text/utf.h"

namespace tallix {

namespace files_win {

// Relies on wchar_t being 16 bits wide on Windows: the UTF-16 units are copied one for one, so a
// surrogate pair stays two units.
std::wstring Wide(const std::string& utf8) {
  const std::u16string w = Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

std::string Reason(DWORD err) { return SystemErrorText(err); }

// Gives 0 once everything is written, otherwise the Windows error code for the caller to turn into
// text. Empty data skips the loop and counts as success.
DWORD WriteAll(HANDLE h, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    // WriteFile takes its count as a DWORD, so a size_t length has to be cut up: 2.5 GiB goes out
    // as 1 GiB, 1 GiB and 0.5 GiB.
    const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteFile(h, p, chunk, &written, nullptr)) return GetLastError();
    // A successful call that wrote nothing would leave `left` unchanged and the loop would never
    // end, so it counts as a failure.
    if (written == 0) return ERROR_WRITE_FAULT;
    p += written;
    left -= written;
  }
  return 0;
}

// Replaces `to` with `from`, trying again while another process briefly holds either name open. On
// false the reason is left in GetLastError, which the caller must read before any other system
// call.
bool MoveIntoPlace(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD err = GetLastError();
    // Only these two errors can pass by themselves; any other ends the loop at once. With attempts
    // 0 to 99 followed by a sleep, a lasting refusal gives up on the 101st try, after about 10 x 1
    // + 90 x 10 = 910 ms of requested waiting.
    if ((err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) || attempt >= 100)
      return false;
    Sleep(attempt < 10 ? 1 : 10);
    SetLastError(err);
  }
}

}  // namespace files_win

using files_win::IsDevice;
using files_win::MoveIntoPlace;
using files_win::Reason;
using files_win::Wide;
using files_win::WriteAll;

namespace {

// The one owner of a file HANDLE in this layer.
class FileHandle {
 public:
  // Empty is INVALID_HANDLE_VALUE, not null, because that is what CreateFileW returns on failure;
  // its result can be passed in unchecked and tested with operator bool.
  explicit FileHandle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return h_; }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }
  // Gives up ownership without closing. The handle must be fetched with Get() first, as it is
  // forgotten here.
  void Release() { h_ = INVALID_HANDLE_VALUE; }
  // True also when there was nothing to close. The handle is forgotten even if CloseHandle fails,
  // so the destructor never closes it a second time. Writers call this themselves to see the
  // result, which the destructor drops.
  bool Close() {
    const bool ok = h_ == INVALID_HANDLE_VALUE || CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()); }

// The first call returns the size with the terminating null, the second the length without it: for
// C:\a.txt that is 9, then 8. A second result of 9 or more would mean the path grew in between, as
// when the current folder changes; the name is then returned as given.
std::wstring FullPathName(const std::wstring& name) {
  const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (n == 0) return name;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return name;
  full.resize(written);
  return full;
}

}  // namespace

// Opens with no access rights, just to ask the type. A name that cannot be opened gives false, and
// so does a folder, which needs FILE_FLAG_BACKUP_SEMANTICS; a target that does not exist yet
// therefore takes the ordinary path in ReplaceFileAtomically.
bool files_win::IsDevice(const std::string& path) {
  FileHandle f(CreateFileW(Wide(path).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr));
  return f && GetFileType(f.Get()) != FILE_TYPE_DISK;
}

namespace {

// OPEN_EXISTING neither creates nor truncates. There is no temporary file here, so a failure
// midway leaves what was already sent.
void WriteInPlace(const std::string& path, const std::string& data) {
  FileHandle f(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(GetLastError())}));
  if (const DWORD err = WriteAll(f.Get(), data))
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  if (!f.Close())
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(GetLastError())}));
}

}  // namespace

std::wstring FinalPath(HANDLE h) {
  std::wstring out(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), 0);
  // When the buffer is too small the result is the size needed, otherwise the length without the
  // null. A result equal to or above the buffer size thus means nothing usable was stored, and the
  // second check catches a path that grew between the calls.
  if (n >= out.size()) {
    out.assign(n + 1, L'\0');
    n = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()), 0);
  }
  if (n == 0 || n >= out.size()) return {};
  out.resize(n);
  // The network form must be tested first, since the shorter prefix matches it too.
  // \\?\UNC\srv\share\a keeps \srv\share\a from index 7 and gets one more backslash in front;
  // \\?\C:\a.txt simply becomes C:\a.txt.
  if (out.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\" + out.substr(7);
  if (out.rfind(L"\\\\?\\", 0) == 0) return out.substr(4);
  return out;
}

std::wstring FinalPathOf(const std::wstring& name) {
  // No access asked, and folders too: this opens what others hold open.
  FileHandle f(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows links, so the path returned is that of
  // the target.
  if (!f || GetFileType(f.Get()) != FILE_TYPE_DISK) return {};
  return FinalPath(f.Get());
}

std::string ResolveLinks(const std::string& path) {
  const std::wstring wide = Wide(path);
  const std::wstring final = FinalPathOf(wide);
  // Missing, a device, or reached without a link: the name stays as it was given.
  if (final.empty() || CompareStringOrdinal(final.c_str(), static_cast<int>(final.size()),
                                            FullPathName(wide).c_str(), -1, TRUE) == CSTR_EQUAL)
    return path;
  return Utf16ToUtf8(std::u16string(final.begin(), final.end()));
}

bool FileExists(const std::string& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD a = Attributes(path);
  // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among
  // them, so a missing name would otherwise pass for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WhyNotAFile(const std::string& path) {
  const DWORD a = Attributes(path);
  if (a == INVALID_FILE_ATTRIBUTES) return Reason(GetLastError());
  if (a & FILE_ATTRIBUTE_DIRECTORY) return "Это папка, а не файл.";
  return Reason(ERROR_FILE_NOT_FOUND);
}

// `data` is untouched when the file cannot be opened; after a read error it holds the part read so
// far.
bool ReadWholeFile(const std::string& path, std::string& data, std::string* reason) {
  // Asked before opening, because CreateFileW refuses a folder with a plain access error that
  // would hide the real reason.
  if (FolderExists(path)) {
    if (reason) *reason = WhyNotAFile(path);
    return false;
  }
  FileHandle f(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f) {
    if (reason) *reason = Reason(GetLastError());
    return false;
  }
  data.clear();
  LARGE_INTEGER size{};
  // Only a hint to save reallocations: the loop reads to the end whatever the size says, and from
  // 1 GiB up the string grows as it is filled.
  if (GetFileSizeEx(f.Get(), &size) && size.QuadPart > 0 && size.QuadPart < (1ll << 30))
    data.reserve(static_cast<size_t>(size.QuadPart));
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(f.Get(), buf, sizeof buf, &n, nullptr)) {
      if (reason) *reason = Reason(GetLastError());
      return false;
    }
    if (n == 0) return true;
    data.append(buf, n);
  }
}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
  // -1 is INVALID_HANDLE_VALUE as an integer, so the header's default serves as the empty state
  // here and a repeated Close does nothing.
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

// Any file already open is closed first, so a failed Open leaves the reader empty, not on the old
// file. Sharing lets others write, rename or delete the file while it is read.
bool FileReader::Open(const std::string& path, std::string* reason) {
  Close();
  if (FolderExists(path)) {
    if (reason) *reason = WhyNotAFile(path);
    return false;
  }
  FileHandle f(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!f) {
    if (reason) *reason = Reason(GetLastError());
    return false;
  }
  const HANDLE opened = f.Get();
  // Adopt owns the handle from the call on and closes it on failure; if `f` kept it too, it would
  // be closed twice.
  f.Release();
  return Adopt(reinterpret_cast<intptr_t>(opened), reason);
}

bool FileReader::Adopt(intptr_t handle, std::string* reason) {
  Close();
  // Guards the handle during the checks: each early return closes it, and it passes to handle_
  // only when both have succeeded.
  FileHandle f(reinterpret_cast<HANDLE>(handle));
  LARGE_INTEGER length{};
  // Read continues from the handle's own position, so a handle that was used before must be moved
  // back to the start.
  if (!GetFileSizeEx(f.Get(), &length) || !SetFilePointerEx(f.Get(), {}, nullptr, FILE_BEGIN)) {
    if (reason) *reason = Reason(GetLastError());
    return false;
  }
  size_ = static_cast<uint64_t>(length.QuadPart);
  handle_ = reinterpret_cast<intptr_t>(f.Get());
  f.Release();
  return true;
}

// Each call goes on where the last one stopped. On a read error `got` still counts the bytes that
// arrived before it.
bool FileReader::Read(char* dest, size_t n, size_t& got, std::string* reason) {
  got = 0;
  while (got < n) {
    DWORD read = 0;
    // Asks for at most 1 MiB at a time, which also keeps the count within a DWORD: 2,500,000 bytes
    // are requested as 1,048,576 twice and then 402,848.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(n - got, 1u << 20));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), dest + got, want, &read, nullptr)) {
      if (reason) *reason = Reason(GetLastError());
      return false;
    }
    if (read == 0) break;
    got += read;
  }
  return true;
}

void ReplaceFileAtomically(const std::string& path, const std::string& data) {
  // Through a link the file it leads to is replaced, and the link stays.
  const std::string target = ResolveLinks(path);
  // Must precede the device test, which answers false for a folder; the mistake would otherwise
  // surface only at the final move, after all the data was written.
  if (FolderExists(target))
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, WhyNotAFile(target)}));
  // A device would be replaced by a plain file of its name: it is written as it is.
  if (IsDevice(target)) return WriteInPlace(path, data);
  // A name of its own per save; CREATE_NEW never opens an existing file or link.
  std::string temp;
  FileHandle f;
  // Goes round again only when the name is taken, with a new save number each time; other errors
  // throw at once.
  for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts && !f; ++attempt) {
    temp = TemporaryNameFor(target, GetCurrentProcessId(), NextSaveNumber());
    f.Reset(CreateFileW(Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const DWORD err = f ? 0 : GetLastError();
    // The folder refuses new files: that is the target's failure as the user sees it.
    if (!f && err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
      throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(err)}));
  }
  if (!f)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(ERROR_FILE_EXISTS)}));

  const std::wstring wideTemp = Wide(temp);
  // Failures name the target: the temporary is ours, and gone.
  auto fail = [&](DWORD err) {
    // The temporary was opened with no sharing, so it cannot be deleted until this handle is
    // closed. `err` was taken by the caller beforehand, so the cleanup cannot overwrite it.
    f.Close();
    DeleteFileW(wideTemp.c_str());
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  };
  if (const DWORD err = WriteAll(f.Get(), data)) fail(err);
  // A file that did not reach the disk must not replace the one that did.
  if (!FlushFileBuffers(f.Get())) fail(GetLastError());
  // Closing comes before the move for the same reason: the open handle would block the rename.
  if (!f.Close()) fail(GetLastError());
  if (!MoveIntoPlace(wideTemp, Wide(target))) {
    // Saved before DeleteFileW, which may set an error of its own.
    const DWORD err = GetLastError();
    DeleteFileW(wideTemp.c_str());
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(err)}));
  }
}

// CREATE_ALWAYS empties an existing file at once, so a failed write loses the old content and
// leaves a partial file.
void WriteWholeFile(const std::string& path, const std::string& data) {
  FileHandle f(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(GetLastError())}));
  if (const DWORD err = WriteAll(f.Get(), data))
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  if (!f.Close())
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(GetLastError())}));
}

// False when either name cannot be opened, even if both are the same missing name.
bool SameFile(const std::string& a, const std::string& b) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    // No access asked: this opens files that others hold open, and folders too.
    FileHandle f(CreateFileW(Wide(path).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return f && GetFileInformationByHandle(f.Get(), &info);
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  // The file index is a 64-bit number in two halves and is unique only within one volume, so all
  // three fields have to match.
  return identity(a, ia) && identity(b, ib) && ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace tallix
