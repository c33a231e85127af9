// The file helpers on POSIX systems: open(2) and friends, reasons from strerror.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/error.h"
#include "files/file_errors.h"
#include "files/file_reader.h"
#include "files/files.h"
#include "files/files_posix_internal.h"
#include "files/system_error_text.h"
#include "files/temp_names.h"

namespace tallix {

namespace files_posix {

int WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace files_posix

using files_posix::WriteAll;

namespace {

std::string Reason(int err) { return SystemErrorText(static_cast<uint32_t>(err)); }

// The one owner of a file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  explicit operator bool() const { return fd_ >= 0; }
  void Release() { fd_ = -1; }
  // The result of close(2): a delayed write error shows here.
  int Close() {
    const int r = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

void SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.Get());  // best effort: the rename itself has happened
}

// A device or a FIFO (/dev/null, a terminal, a pipe) would be replaced by a plain file of its
// name: it is written as it is, as a shell's redirection writes it.
void WriteInPlace(const std::string& path, const std::string& target, const std::string& data) {
  Descriptor fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd) throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(errno)}));
  if (const int err = WriteAll(fd.Get(), data))
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  if (fd.Close() != 0)
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(errno)}));
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;  // a dangling link: the save replaces the link itself
  std::string out = resolved;
  std::free(resolved);
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WhyNotAFile(const std::string& path) {
  if (FolderExists(path)) return "Это папка, а не файл.";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Reason(errno);
  return "Это не обычный файл.";
}

bool ReadWholeFile(const std::string& path, std::string& data, std::string* reason) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    if (reason) *reason = Reason(errno);
    return false;
  }
  struct stat st;
  if (::fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (reason) *reason = WhyNotAFile(path);
    return false;
  }
  data.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (reason) *reason = Reason(errno);
      return false;
    }
    data.append(buf, static_cast<size_t>(n));
  }
}

FileReader::~FileReader() { Close(); }

void FileReader::Close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

bool FileReader::Open(const std::string& path, std::string* reason) {
  Close();
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd || ::fstat(fd.Get(), &st) != 0) {
    if (reason) *reason = Reason(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    if (reason) *reason = WhyNotAFile(path);
    return false;
  }
  const int opened = fd.Get();
  fd.Release();
  return Adopt(opened, reason);
}

bool FileReader::Adopt(intptr_t handle, std::string* reason) {
  Close();
  Descriptor fd(static_cast<int>(handle));
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0 || ::lseek(fd.Get(), 0, SEEK_SET) != 0) {
    if (reason) *reason = Reason(errno);
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  handle_ = fd.Get();
  fd.Release();
  return true;
}

bool FileReader::Read(char* dest, size_t n, size_t& got, std::string* reason) {
  got = 0;
  while (got < n) {
    const ssize_t r = ::read(static_cast<int>(handle_), dest + got, n - got);
    if (r == 0) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      if (reason) *reason = Reason(errno);
      return false;
    }
    got += static_cast<size_t>(r);
  }
  return true;
}

void ReplaceFileAtomically(const std::string& path, const std::string& data) {
  // Through a link the file it leads to is replaced, and the link stays.
  const std::string target = ResolveLinks(path);
  if (FolderExists(target))
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, WhyNotAFile(target)}));
  struct stat st;
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return WriteInPlace(path, target, data);
    // A disk or a socket is no place for a report.
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, WhyNotAFile(target)}));
  }
  // A name of its own per save, never an existing file or a planted link followed.
  std::string temp;
  Descriptor fd;
  for (uint32_t attempt = 0; attempt < kTemporaryNameAttempts && !fd; ++attempt) {
    temp = TemporaryNameFor(target, static_cast<uint32_t>(::getpid()), NextSaveNumber());
    fd.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    // The folder refuses new files: that is the target's failure as the user sees it.
    if (!fd && errno != EEXIST)
      throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(errno)}));
  }
  // The user asked for the target: the temporary is ours, and gone.
  if (!fd) throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(EEXIST)}));

  auto fail = [&](int err) {
    fd.Close();
    ::unlink(temp.c_str());
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  };
  if (const int err = WriteAll(fd.Get(), data)) fail(err);
  // A file that did not reach the disk must not replace the one that did.
  if (::fsync(fd.Get()) != 0) fail(errno);
  if (fd.Close() != 0) fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(err)}));
  }
  SyncFolderOf(target);
}

void WriteWholeFile(const std::string& path, const std::string& data) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) throw EFCreateError(Format("Cannot create file \"%s\". %s", {path, Reason(errno)}));
  if (const int err = WriteAll(fd.Get(), data))
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(err)}));
  if (fd.Close() != 0)
    throw EWriteError(Format("Cannot write file \"%s\". %s", {path, Reason(errno)}));
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace tallix
