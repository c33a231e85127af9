// ScratchFile on Windows: the wide file API.
#include <windows.h>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/files_win_internal.h"
#include "files/scratch_file.h"
#include "files/temp_names.h"

namespace tallix {

using files_win::Reason;
using files_win::Wide;

struct ScratchFile::Impl {
  std::string path;
  std::wstring widePath;
  HANDLE h = INVALID_HANDLE_VALUE;
  bool failed = false;

  [[noreturn]] void Fail(DWORD err) {
    failed = true;
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  }
};

ScratchFile::ScratchFile(const std::string& beside)
    : ByteSink(kStreamChunk), impl_(std::make_unique<Impl>()) {
  Impl& f = *impl_;
  DWORD err = ERROR_FILE_EXISTS;
  // CREATE_NEW never opens an existing file or link; the file is meant to stay in the cache.
  for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts && f.h == INVALID_HANDLE_VALUE;
       ++attempt) {
    f.path = TemporaryNameFor(beside, GetCurrentProcessId(), NextSaveNumber());
    f.widePath = Wide(f.path);
    f.h = CreateFileW(f.widePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    err = f.h != INVALID_HANDLE_VALUE ? 0 : GetLastError();
    if (f.h == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
      break;
  }
  if (f.h == INVALID_HANDLE_VALUE) {
    f.failed = true;
    f.widePath.clear();  // nothing of ours to remove
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {f.path, Reason(err)}));
  }
}

ScratchFile::~ScratchFile() {
  if (impl_->h != INVALID_HANDLE_VALUE) CloseHandle(impl_->h);
  if (!impl_->widePath.empty()) DeleteFileW(impl_->widePath.c_str());
}

void ScratchFile::Drain() {
  Impl& f = *impl_;
  if (const DWORD err = files_win::WriteAll(f.h, buffer_)) f.Fail(err);
  buffer_.clear();
}

void ScratchFile::Close() {
  Impl& f = *impl_;
  Finish();
  const HANDLE h = f.h;
  f.h = INVALID_HANDLE_VALUE;
  if (!CloseHandle(h)) f.Fail(GetLastError());
}

const std::string& ScratchFile::Path() const { return impl_->path; }
bool ScratchFile::Failed() const { return impl_->failed; }

}  // namespace tallix
