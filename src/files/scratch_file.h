#pragma once
// A file of this process's own beside another, for what is too large to hold in memory for a
// while: written through the sink, closed, read back through OpenReader(), and gone with its
// last handle: when it and its readers are dropped, and as well when the process is killed or
// crashes, since the system closes the handles then. Created exclusively under a temporary name
// of its own, like ReplacingFile's; on POSIX systems the name is removed at once (the file has
// none while it is written and read), on Windows the file is deleted on close. It is never
// opened again by name. Failures: EFCreateError "Cannot create file "%s". %s", EWriteError
// "Cannot write file "%s". %s", both naming the scratch file; Failed() then tells them from the
// writer's own errors.
#include <memory>
#include <string>

#include "base/byte_sink.h"

namespace tallix {

class FileReader;

class ScratchFile final : public ByteSink {
 public:
  explicit ScratchFile(const std::string& beside);
  ~ScratchFile() override;

  // Writes what is buffered and closes the file for writing.
  void Close();
  // After Close(): `reader` reads the file from its start, through a handle of its own to this
  // same file. Readers share one place in the file, so one reads at a time. False when it
  // cannot be had; `reason` then says why.
  bool OpenReader(FileReader& reader, std::string* reason = nullptr) const;
  // The temporary name it was created under, for messages.
  const std::string& Path() const;
  // Whether writing the file failed.
  bool Failed() const;

 private:
  void Drain() override;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tallix
