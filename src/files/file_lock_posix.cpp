// The lock on POSIX systems: flock(2) on the lock file, which the kernel drops with the
// last descriptor of the process, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/error.h"
#include "files/file_lock.h"
#include "files/files.h"
#include "files/system_error_text.h"

namespace tallix {

namespace {

std::string Reason(int err) { return SystemErrorText(static_cast<uint32_t>(err)); }

[[noreturn]] void CannotCreate(const std::string& path, int err) {
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(err)}));
}

std::string ProgramFileName() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "program";
  const std::string path(buf, static_cast<size_t>(n));
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::string ThisProcessAsHolder() { return ProgramFileName() + " " + std::to_string(::getpid()); }

FileLock FileLock::Acquire(const std::string& path) {
  // The holder before us removes the file as it lets go: a lock taken on a file that the
  // name no longer reaches guards nothing, so take it again on the file that is there now.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) CannotCreate(path, errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EINTR) continue;
      if (err != EWOULDBLOCK) CannotCreate(path, err);
      const std::string holder = LockHolder(path);
      throw EFileLocked(Format("File \"%s\" is locked by %s.", {path, holder}), holder);
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      const std::string content = ThisProcessAsHolder() + "\n";
      if (::ftruncate(fd, 0) != 0 || ::write(fd, content.data(), content.size()) < 0) {
        const int err = errno;
        ::close(fd);
        CannotCreate(path, err);
      }
      return FileLock(fd, path);
    }
    ::close(fd);
  }
  CannotCreate(path, EAGAIN);
}

void FileLock::Release() {
  if (handle_ == kNone) return;
  // Removed while still held, so that no one takes the lock of a file about to vanish.
  ::unlink(path_.c_str());
  ::close(static_cast<int>(handle_));
  handle_ = kNone;
}

}  // namespace tallix
