#pragma once
// The directory fields of the network tab, kept in Tallix.ini (kSettingsFileName) beside db.dat
// (section [Directory]) through the system's profile functions: the store format stays as it is.
#include <string>

namespace tallix::app {

struct DirectorySettings {
  std::string server;  // "" for this machine's domain controller; "ldaps://..." for TLS
  std::string base;    // "" for the whole domain
  std::string maxAge;  // days as typed; "" for no limit

  // Missing file or keys read as empty fields.
  static DirectorySettings Load(const std::string& iniFile);
  // Writes the three keys; a file that cannot be written raises the system's reason.
  void Save(const std::string& iniFile) const;
};

}  // namespace tallix::app
