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

// A lock file is a regular file of its own: one name, no link.
bool IsLockFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink == 1; }

[[noreturn]] void NotALockFile(const std::string& path) {
  throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, kNotALockFile}));
}

// Whether the name leads, without following a link, to the file open as `fd`.
bool SameEntry(int fd, const std::string& path) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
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
    // Whatever else lies at the name (a link to the store or to any other file, a device, a
    // FIFO) is refused before it is opened, and again by what was opened: the lock's text
    // would otherwise be written into it, and its name removed at the end.
    struct stat named;
    if (::lstat(path.c_str(), &named) == 0 && !IsLockFile(named)) NotALockFile(path);
    const int fd = ::open(path.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
      const int err = errno;
      if (err == ELOOP && ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode))
        NotALockFile(path);
      CannotCreate(path, err);
    }
    struct stat held;
    if (::fstat(fd, &held) != 0) {
      const int err = errno;
      ::close(fd);
      CannotCreate(path, err);
    }
    if (held.st_nlink == 0 && S_ISREG(held.st_mode)) {
      ::close(fd);  // removed by its holder since it was opened
      continue;
    }
    if (!IsLockFile(held)) {
      ::close(fd);
      NotALockFile(path);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      ::close(fd);
      if (err == EINTR) continue;
      if (err != EWOULDBLOCK) CannotCreate(path, err);
      const std::string holder = LockHolder(path);
      throw EFileLocked(Format("File \"%s\" is locked by %s.", {path, holder}), holder);
    }
    if (SameEntry(fd, path)) {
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
  const int fd = static_cast<int>(handle_);
  // Removed while still held, so that no one takes the lock of a file about to vanish; and
  // only while the name still leads to this very file, never to what another put there.
  if (SameEntry(fd, path_)) ::unlink(path_.c_str());
  ::close(fd);
  handle_ = kNone;
}

}  // namespace tallix
