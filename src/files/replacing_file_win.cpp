// ReplacingFile on Windows: the wide file API.
#include <windows.h>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/files.h"
#include "files/files_win_internal.h"
#include "files/replacing_file.h"
#include "files/system_error_text.h"
#include "files/temp_names.h"
#include "text/utf.h"

namespace tallix {

using files_win::IsDevice;
using files_win::MoveIntoPlace;
using files_win::Reason;
using files_win::Wide;

struct ReplacingFile::Impl {
  std::string path, target, temp;
  std::wstring wideTemp;
  HANDLE h = INVALID_HANDLE_VALUE;

  [[noreturn]] void Fail(DWORD err) {
    Discard();
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  }
  void Discard() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
    DeleteFileW(wideTemp.c_str());
  }
};

ReplacingFile::ReplacingFile(const std::string& path)
    : ByteSink(kStreamChunk), impl_(std::make_unique<Impl>()) {
  Impl& f = *impl_;
  f.path = path;
  // Through a link the file it leads to is replaced, and the link stays.
  f.target = ResolveLinks(path);
  if (FolderExists(f.target))
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, WhyNotAFile(f.target)}));
  if (IsDevice(f.target)) {
    KeepAll();
    return;
  }
  // A name of its own per save; CREATE_NEW never opens an existing file or link.
  for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts && f.h == INVALID_HANDLE_VALUE;
       ++attempt) {
    f.temp = TemporaryNameFor(f.target, GetCurrentProcessId(), NextSaveNumber());
    f.h = CreateFileW(Wide(f.temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const DWORD err = f.h != INVALID_HANDLE_VALUE ? 0 : GetLastError();
    // The folder refuses new files: that is the target's failure as the user sees it.
    if (f.h == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
      throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(err)}));
  }
  if (f.h == INVALID_HANDLE_VALUE)
    throw EFCreateError(
        Format("Cannot create file \"%s\". %s", {f.temp, Reason(ERROR_FILE_EXISTS)}));
  f.wideTemp = Wide(f.temp);
}

ReplacingFile::~ReplacingFile() {
  if (impl_->h != INVALID_HANDLE_VALUE) impl_->Discard();
}

void ReplacingFile::Drain() {
  Impl& f = *impl_;
  if (const DWORD err = files_win::WriteAll(f.h, buffer_)) f.Fail(err);
  buffer_.clear();
}

void ReplacingFile::Commit() {
  Impl& f = *impl_;
  if (f.h == INVALID_HANDLE_VALUE) return ReplaceFileAtomically(f.path, buffer_);
  Finish();
  // A file that did not reach the disk must not replace the one that did.
  if (!FlushFileBuffers(f.h)) f.Fail(GetLastError());
  const bool closed = CloseHandle(f.h);
  f.h = INVALID_HANDLE_VALUE;
  if (!closed) f.Fail(GetLastError());
  if (!MoveIntoPlace(f.wideTemp, Wide(f.target))) {
    const DWORD err = GetLastError();
    DeleteFileW(f.wideTemp.c_str());
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {f.path, Reason(err)}));
  }
}

}  // namespace tallix
