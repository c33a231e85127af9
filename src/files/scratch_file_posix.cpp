// ScratchFile on POSIX systems.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/files_posix_internal.h"
#include "files/scratch_file.h"
#include "files/system_error_text.h"
#include "files/temp_names.h"

namespace tallix {

struct ScratchFile::Impl {
  std::string path;
  int fd = -1;
  bool failed = false;

  [[noreturn]] void Fail(int err) {
    failed = true;
    throw EWriteError(Format("Cannot write file \"%s\". %s",
                             {path, SystemErrorText(static_cast<uint32_t>(err))}));
  }
};

ScratchFile::ScratchFile(const std::string& beside)
    : ByteSink(kStreamChunk), impl_(std::make_unique<Impl>()) {
  Impl& f = *impl_;
  for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts && f.fd < 0; ++attempt) {
    f.path = TemporaryNameFor(beside, static_cast<uint32_t>(::getpid()), NextSaveNumber());
    f.fd = ::open(f.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f.fd < 0 && errno != EEXIST) break;
  }
  if (f.fd < 0) {
    const int err = errno;
    f.failed = true;
    throw EFCreateError(Format("Cannot create file \"%s\". %s",
                               {f.path, SystemErrorText(static_cast<uint32_t>(err))}));
  }
}

ScratchFile::~ScratchFile() {
  if (impl_->fd >= 0) ::close(impl_->fd);
  ::unlink(impl_->path.c_str());
}

void ScratchFile::Drain() {
  Impl& f = *impl_;
  if (const int err = files_posix::WriteAll(f.fd, buffer_)) f.Fail(err);
  buffer_.clear();
}

void ScratchFile::Close() {
  Impl& f = *impl_;
  Finish();
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) f.Fail(errno);
}

const std::string& ScratchFile::Path() const { return impl_->path; }
bool ScratchFile::Failed() const { return impl_->failed; }

}  // namespace tallix
