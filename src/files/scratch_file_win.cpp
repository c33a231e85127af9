// ScratchFile on Windows: the wide file API; the file is deleted when its last handle closes.
#include <windows.h>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/file_reader.h"
#include "files/files_win_internal.h"
#include "files/scratch_file.h"
#include "files/temp_names.h"

namespace tallix {

using files_win::Reason;
using files_win::Wide;

struct ScratchFile::Impl {
  std::string path;
  HANDLE h = INVALID_HANDLE_VALUE;
  bool failed = false;

  [[noreturn]] void Fail(DWORD err) {
    failed = true;
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  }
};

namespace {

// Another handle to the same file, sharing its place in it; INVALID_HANDLE_VALUE on failure.
HANDLE Duplicate(HANDLE h, DWORD access) {
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, access, FALSE, 0))
    return INVALID_HANDLE_VALUE;
  return copy;
}

}  // namespace

ScratchFile::ScratchFile(const std::string& beside)
    : ByteSink(kStreamChunk), impl_(std::make_unique<Impl>()) {
  Impl& f = *impl_;
  DWORD err = ERROR_FILE_EXISTS;
  // CREATE_NEW never opens an existing file or link; the file is meant to stay in the cache.
  // Deleted on close, it goes with its last handle, also when the process is killed; others
  // may read it meanwhile (sharing its deletion, as such a file asks of them).
  for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts && f.h == INVALID_HANDLE_VALUE;
       ++attempt) {
    f.path = TemporaryNameFor(beside, GetCurrentProcessId(), NextSaveNumber());
    f.h = CreateFileW(
        Wide(f.path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
        nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr);
    err = f.h != INVALID_HANDLE_VALUE ? 0 : GetLastError();
    if (f.h == INVALID_HANDLE_VALUE && err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
      break;
  }
  if (f.h == INVALID_HANDLE_VALUE) {
    f.failed = true;
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {f.path, Reason(err)}));
  }
}

ScratchFile::~ScratchFile() {
  if (impl_->h != INVALID_HANDLE_VALUE) CloseHandle(impl_->h);
}

void ScratchFile::Drain() {
  Impl& f = *impl_;
  if (const DWORD err = files_win::WriteAll(f.h, buffer_)) f.Fail(err);
  buffer_.clear();
}

void ScratchFile::Close() {
  Impl& f = *impl_;
  Finish();
  // The file lives on in a handle that may only read it.
  const HANDLE reading = Duplicate(f.h, GENERIC_READ);
  if (reading == INVALID_HANDLE_VALUE) f.Fail(GetLastError());
  const HANDLE written = f.h;
  f.h = reading;
  if (!CloseHandle(written)) f.Fail(GetLastError());
}

bool ScratchFile::OpenReader(FileReader& reader, std::string* reason) const {
  reader.Close();
  const HANDLE h = Duplicate(impl_->h, GENERIC_READ);
  if (h == INVALID_HANDLE_VALUE) {
    if (reason) *reason = Reason(GetLastError());
    return false;
  }
  return reader.Adopt(reinterpret_cast<intptr_t>(h), reason);
}

const std::string& ScratchFile::Path() const { return impl_->path; }
bool ScratchFile::Failed() const { return impl_->failed; }

}  // namespace tallix
