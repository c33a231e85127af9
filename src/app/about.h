#pragma once
// The About box's texts, read from the running executable's version resource.
#include <string>

namespace tallix::app {

// The string-table key of the running system: default language and ANSI code page, each as
// four upper-case hexadecimal digits ("041904E3" on a Russian system with code page 1251).
std::string GetTranslation();
// One value of the executable's version strings under GetTranslation(); empty on any failure.
std::string GetVersionValue(const std::string& key);
// ProductName " v" FileVersion, then description, comments, URL and copyright, each on a
// line of its own; lines are separated by a carriage return alone.
std::string AboutText();

inline constexpr char kAboutCaption[] = "О программе";

}  // namespace tallix::app
