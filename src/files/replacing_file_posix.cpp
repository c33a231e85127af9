// ReplacingFile on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/files.h"
#include "files/files_posix_internal.h"
#include "files/replacing_file.h"
#include "files/system_error_text.h"
#include "files/temp_names.h"

namespace tallix {

namespace {

std::string Reason(int err) { return SystemErrorText(static_cast<uint32_t>(err)); }

}  // namespace

struct ReplacingFile::Impl {
  std::string path, target, temp;
  int fd = -1;

  [[noreturn]] void Fail(int err) {
    Discard();
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  }
  void Discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    ::unlink(temp.c_str());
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
  struct stat st;
  if (::stat(f.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    KeepAll();
    return;
  }
  // A name of its own per save, never an existing file or a planted link followed.
  for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts && f.fd < 0; ++attempt) {
    f.temp = TemporaryNameFor(f.target, static_cast<uint32_t>(::getpid()), NextSaveNumber());
    f.fd = ::open(f.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // The folder refuses new files: that is the target's failure as the user sees it.
    if (f.fd < 0 && errno != EEXIST)
      throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(errno)}));
  }
  if (f.fd < 0)
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {f.temp, Reason(EEXIST)}));
}

ReplacingFile::~ReplacingFile() {
  if (impl_->fd >= 0) impl_->Discard();
}

void ReplacingFile::Drain() {
  Impl& f = *impl_;
  if (const int err = files_posix::WriteAll(f.fd, buffer_)) f.Fail(err);
  buffer_.clear();
}

void ReplacingFile::Commit() {
  Impl& f = *impl_;
  if (f.fd < 0) return ReplaceFileAtomically(f.path, buffer_);
  Finish();
  // A file that did not reach the disk must not replace the one that did.
  if (::fsync(f.fd) != 0) f.Fail(errno);
  const int closed = ::close(f.fd);
  f.fd = -1;
  if (closed != 0) f.Fail(errno);
  if (::rename(f.temp.c_str(), f.target.c_str()) != 0) {
    const int err = errno;
    ::unlink(f.temp.c_str());
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {f.path, Reason(err)}));
  }
  const std::string folder = FolderOf(f.target);
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // best effort: the rename itself has happened
    ::close(dir);
  }
}

}  // namespace tallix
