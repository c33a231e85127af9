#include "app/survey_settings.h"

#include <windows.h>

#include "base/error.h"
#include "files/system_error_text.h"
#include "platform/wide.h"

namespace tallix::app {

namespace {

constexpr wchar_t kSection[] = L"Survey";

int ReadNumber(const std::wstring& path, const wchar_t* key, int low, int high, int fallback) {
  wchar_t text[32] = {};
  GetPrivateProfileStringW(kSection, key, L"", text, 32, path.c_str());
  long long n = 0;
  int digits = 0;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p < L'0' || *p > L'9' || ++digits > 9) return fallback;
    n = n * 10 + (*p - L'0');
  }
  if (digits == 0 || n < low || n > high) return fallback;
  return static_cast<int>(n);
}

void WriteNumber(const std::wstring& path, const std::string& shown, const wchar_t* key, int n) {
  if (!WritePrivateProfileStringW(kSection, key, std::to_wstring(n).c_str(), path.c_str()))
    throw Exception("Cannot write the settings file \"" + shown +
                    "\": " + SystemErrorText(GetLastError()));
}

}  // namespace

SurveySettings ReadSurveySettings(const std::string& iniPath) {
  const std::wstring path = platform::Wide(iniPath);
  SurveySettings s;
  s.classTimeout = ReadNumber(path, L"ClassTimeout", 1, 86400, s.classTimeout);
  s.hostTimeout = ReadNumber(path, L"HostTimeout", 1, 86400, s.hostTimeout);
  s.parallel = ReadNumber(path, L"Parallel", 1, 64, s.parallel);
  return s;
}

void WriteSurveySettings(const std::string& iniPath, const SurveySettings& s) {
  const std::wstring path = platform::Wide(iniPath);
  WriteNumber(path, iniPath, L"ClassTimeout", s.classTimeout);
  WriteNumber(path, iniPath, L"HostTimeout", s.hostTimeout);
  WriteNumber(path, iniPath, L"Parallel", s.parallel);
}

}  // namespace tallix::app
