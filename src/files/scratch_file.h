#pragma once
// A file of this process's own beside another, for what is too large to hold in memory for a
// while: written through the sink, closed, read back from Path() (a FileReader), and removed
// when dropped. Created exclusively under a temporary name of its own, like ReplacingFile's.
// Failures: EFCreateError "Cannot create file "%s". %s", EWriteError "Cannot write file "%s".
// %s", both naming the scratch file; Failed() then tells them from the writer's own errors.
#include <memory>
#include <string>

#include "base/byte_sink.h"

namespace tallix {

class ScratchFile final : public ByteSink {
 public:
  explicit ScratchFile(const std::string& beside);
  ~ScratchFile() override;

  // Writes what is buffered and closes the file for writing.
  void Close();
  const std::string& Path() const;
  // Whether writing the file failed.
  bool Failed() const;

 private:
  void Drain() override;

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tallix
