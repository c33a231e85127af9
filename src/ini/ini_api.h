#pragma once
// IniAPI: the small profile reader of the scheme import. The importer names the file and the
// section, then reads keys one by one.
#include <string>
#include <string_view>

#include "ini/profile_reader.h"

namespace tallix {

class IniAPI {
 public:
  explicit IniAPI(ProfileReader& reader) : reader_(reader) {}

  std::string IniFileName;
  std::string IniSection;

  // Key from section IniSection of IniFileName; a missing or empty value reads as "0".
  std::string ReadIniString(const std::string& key) const;

 private:
  ProfileReader& reader_;
};

}  // namespace tallix
