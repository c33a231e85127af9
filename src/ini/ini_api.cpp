#include "ini/ini_api.h"

namespace tallix {

std::string IniAPI::ReadIniString(const std::string& key) const {
  std::string value = reader_.ReadString(IniFileName, IniSection, key);
  return value.empty() ? "0" : value;
}

}  // namespace tallix
