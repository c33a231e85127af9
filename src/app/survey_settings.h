#pragma once
// The window's survey settings, kept in Tallix.ini beside db.dat with the profile functions
// (the store format stays as it is): section [Survey], ClassTimeout and HostTimeout in
// seconds (1 to 86400), Parallel (hosts asked at once, 1 to 64).
#include <string>

namespace tallix::app {

inline constexpr char kSettingsFileName[] = "Tallix.ini";

struct SurveySettings {
  int classTimeout = 60;
  int hostTimeout = 300;
  int parallel = 1;  // one host after the other, as the window always did
};

// A missing file or key, or a value that is no whole number in its range, reads as the
// default.
SurveySettings ReadSurveySettings(const std::string& iniPath);
// Throws Exception with the system's reason when the file cannot be written.
void WriteSurveySettings(const std::string& iniPath, const SurveySettings& settings);

}  // namespace tallix::app
