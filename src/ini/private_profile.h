#pragma once
// The platform's profile reader (GetPrivateProfileStringA and its section list) behind the
// ProfileReader interface. Names and values are code page 1251 in the file, UTF-8 here.
#include "ini/profile_reader.h"

namespace tallix {

class PrivateProfile : public ProfileReader {
 public:
  bool Exists(const std::string& fileName) override;
  std::string ReadString(const std::string& fileName, const std::string& section,
                         const std::string& key) override;
  std::vector<std::string> SectionNames(const std::string& fileName) override;
};

}  // namespace tallix
