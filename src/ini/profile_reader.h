#pragma once
// What the scheme import asks of a profile (INI) file, answered by the platform's own reader
// (private_profile.h) so that names, blanks, quotes and comments follow the platform's rules.
#include <string>
#include <vector>

namespace tallix {

class ProfileReader {
 public:
  virtual ~ProfileReader() = default;
  // Whether `fileName` names a file (not a folder).
  virtual bool Exists(const std::string& fileName) = 0;
  // The value of `key` in `section`, at most kMaxProfileValue bytes; empty when either is
  // missing. Texts are UTF-8.
  virtual std::string ReadString(const std::string& fileName, const std::string& section,
                                 const std::string& key) = 0;
  // The names of the file's sections, in file order.
  virtual std::vector<std::string> SectionNames(const std::string& fileName) = 0;
};

// The reader's buffer holds 2048 characters, so a value is at most 2047 long.
inline constexpr size_t kProfileBuffer = 2048;

}  // namespace tallix
