#pragma once
// A file written as it is produced and put in place only when complete, the way
// ReplaceFileAtomically writes a whole string: into a temporary file of its own beside the
// target (created exclusively), flushed to the disk, then renamed over the target in one step.
// Until Commit() the target stays as it was; a ReplacingFile dropped without Commit() (an
// exception on the way) removes its temporary file. A target that is a symbolic link is
// resolved first. A target that is no regular file (a device, a pipe) is left to
// ReplaceFileAtomically's rules: the output is then kept whole and handed to it at Commit().
// Failures are those of ReplaceFileAtomically: EFCreateError "Cannot create file "%s". %s",
// EWriteError "Cannot write file "%s". %s".
#include <memory>
#include <string>

#include "base/byte_sink.h"

namespace tallix {

class ReplacingFile final : public ByteSink {
 public:
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile() override;

  // Writes what is buffered, flushes the file and renames it over the target.
  void Commit();

 private:
  void Drain() override;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes `write(ByteSink&)`'s output to `path` through a ReplacingFile.
template <class Write>
void ReplaceFileStreaming(const std::string& path, Write&& write) {
  ReplacingFile file(path);
  write(static_cast<ByteSink&>(file));
  file.Commit();
}

}  // namespace tallix
