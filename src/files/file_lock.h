#pragma once
// One writer at a time: an exclusive lock held through a lock file, which the system drops
// when the holding process ends, a crash included (flock on POSIX systems; on Windows a
// handle that shares no writing). The holder writes its program name and process id into the
// file, which others may read to say who holds it, and removes it as it lets go.
#include <cstdint>
#include <string>

#include "files/file_errors.h"

namespace tallix {

class EFileLocked : public EStreamError {
 public:
  EFileLocked(const std::string& message, std::string holder)
      : EStreamError(message), holder_(std::move(holder)) {}
  std::string_view ClassName() const override { return "EFileLocked"; }
  // "Tallix.exe (process 1234)", or "another program" when the lock file says nothing.
  const std::string& Holder() const { return holder_; }

 private:
  std::string holder_;
};

class FileLock {
 public:
  FileLock() = default;  // holds nothing
  // Takes the lock of `path`, creating the file. Held elsewhere (another process, or another
  // FileLock of this one): EFileLocked "File "%s" is locked by %s."; a lock file that cannot
  // be made: EFCreateError. Something other than a regular file of one name at `path` (a
  // symbolic or hard link, a device, a FIFO, a folder) is never written, followed or removed:
  // EFCreateError with kNotALockFile as the reason.
  static FileLock Acquire(const std::string& path);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return handle_ != kNone; }
  const std::string& Path() const { return path_; }
  // Gives the lock up (also done by the destructor) and removes the lock file, unless its
  // name has come to lead elsewhere meanwhile.
  void Release();

 private:
  static constexpr intptr_t kNone = -1;
  FileLock(intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  intptr_t handle_ = kNone;
  std::string path_;
};

inline constexpr char kNotALockFile[] =
    "На месте файла блокировки лежит ссылка или не обычный файл; он оставлен как есть.";

// Who holds the lock of `path`, as the holder wrote it: "Tallix.exe (process 1234)"; "another
// program" when the file cannot be read or says nothing readable.
std::string LockHolder(const std::string& path);
// What a lock file says of this process: "<program file name> <process id>".
std::string ThisProcessAsHolder();
// The holder's words as shown in messages (outside input: one line, printable, short).
std::string DescribeHolder(const std::string& lockFileContent);

}  // namespace tallix
