// ScratchFile on POSIX systems: the name goes as soon as the file is made, and the file with its
// last descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/file_reader.h"
#include "files/files_posix_internal.h"
#include "files/scratch_file.h"
#include "files/system_error_text.h"
#include "files/temp_names.h"

namespace tallix {

struct ScratchFile::Impl {
  std::string path;
  int fd = -1;
  bool named = false;  // the name could not be removed at once: it is when the file is dropped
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
    f.fd = ::open(f.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (f.fd < 0 && errno != EEXIST) break;
  }
  if (f.fd < 0) {
    const int err = errno;
    f.failed = true;
    throw EFCreateError(Format("Cannot create file \"%s\". %s",
                               {f.path, SystemErrorText(static_cast<uint32_t>(err))}));
  }
  f.named = ::unlink(f.path.c_str()) != 0;
}

ScratchFile::~ScratchFile() {
  if (impl_->fd >= 0) ::close(impl_->fd);
  if (impl_->named) ::unlink(impl_->path.c_str());
}

void ScratchFile::Drain() {
  Impl& f = *impl_;
  if (const int err = files_posix::WriteAll(f.fd, buffer_)) f.Fail(err);
  buffer_.clear();
}

void ScratchFile::Close() {
  Impl& f = *impl_;
  Finish();
  // The file lives on in a descriptor kept for reading. Closing the one it was written through
  // still says what some file systems say only when a descriptor closes (a delayed write error).
  const int reading = ::fcntl(f.fd, F_DUPFD_CLOEXEC, 0);
  if (reading < 0) f.Fail(errno);
  if (::close(std::exchange(f.fd, reading)) != 0) f.Fail(errno);
}

bool ScratchFile::OpenReader(FileReader& reader, std::string* reason) const {
  reader.Close();
  const int fd = ::fcntl(impl_->fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    if (reason) *reason = SystemErrorText(static_cast<uint32_t>(errno));
    return false;
  }
  return reader.Adopt(fd, reason);
}

const std::string& ScratchFile::Path() const { return impl_->path; }
bool ScratchFile::Failed() const { return impl_->failed; }

}  // namespace tallix
