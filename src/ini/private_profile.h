#pragma once
// The platform's profile reader (GetPrivateProfileStringA and its section list) behind the
// ProfileReader interface. Names and values are code page 1251 in the file, UTF-8 here.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ini/profile_reader.h"

namespace tallix {

// The reader takes a file in the ANSI code page or with a UTF-8 or UTF-16 byte order mark; a
// file in UTF-8 without one (Notepad's default) would come back garbled, so such a file, when
// it is valid UTF-8 and not plain ASCII, is read through a UTF-16 copy of its own in the
// temporary folder, made once (again when the file changes) and removed with the reader.
class PrivateProfile : public ProfileReader {
 public:
  PrivateProfile() = default;
  ~PrivateProfile() override;
  PrivateProfile(const PrivateProfile&) = delete;
  PrivateProfile& operator=(const PrivateProfile&) = delete;

  bool Exists(const std::string& fileName) override;
  std::string ReadString(const std::string& fileName, const std::string& section,
                         const std::string& key) override;
  std::vector<std::string> SectionNames(const std::string& fileName) override;

 private:
  // The ANSI full path the profile functions are given for `fileName`.
  std::string ReadablePath(const std::string& fileName);

  struct Readable {
    std::string path;             // what the reader reads
    uint64_t size = 0, time = 0;  // of the file when it was judged
  };
  std::map<std::string, Readable> readable_;
  std::vector<std::wstring> copies_;  // UTF-16 copies made, removed at the end
};

}  // namespace tallix
