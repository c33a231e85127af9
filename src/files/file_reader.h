#pragma once
// A file read from the start in pieces, for what reads a large file once and needs no more of
// it than the piece in hand. Reasons are the system's own text, as in files.h.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tallix {

class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // False when the file cannot be opened or is a folder; `reason` then says why.
  bool Open(const std::string& path, std::string* reason = nullptr);
  // The size when it was opened.
  uint64_t Size() const { return size_; }
  // Up to `n` bytes into `dest`, fewer only at the end of the file; false on a read error.
  bool Read(char* dest, size_t n, size_t& got, std::string* reason = nullptr);

 private:
  friend class ScratchFile;
  // Takes over `handle`, an open file, to read it from its start; false (the handle closed)
  // when its size or start cannot be had.
  bool Adopt(intptr_t handle, std::string* reason);
  void Close();
  intptr_t handle_ = -1;  // a descriptor, or a HANDLE on Windows
  uint64_t size_ = 0;
};

}  // namespace tallix
