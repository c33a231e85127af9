#include "ini/private_profile.h"

#include <windows.h>

#include "base/error.h"
#include "platform/wide.h"
#include "text/cp1251.h"

namespace tallix {

namespace {

// A section list larger than this is no scheme anyone keeps.
constexpr DWORD kMaxSectionList = 64u << 20;

// The name in the ANSI code page, or nothing when it has a character that code page lacks.
bool ToAnsi(const std::wstring& wide, std::string& ansi) {
  if (wide.empty()) return false;
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                    nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  ansi.assign(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), n, nullptr,
                      &lossy);
  ansi.resize(static_cast<size_t>(n - 1));
  return !lossy;
}

std::wstring FullPath(const std::string& fileName) {
  const std::wstring wide = platform::Wide(fileName);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return wide;
  full.resize(written);
  return full;
}

// The reader takes ANSI names and looks a relative one up in the Windows folder: it always
// gets a full path, and one outside the ANSI code page by its short form.
std::string AnsiFullPath(const std::string& fileName) {
  const std::wstring full = FullPath(fileName);
  std::string ansi;
  if (ToAnsi(full, ansi)) return ansi;
  const DWORD n = GetShortPathNameW(full.c_str(), nullptr, 0);
  if (n > 0) {
    std::wstring shortName(n, L'\0');
    const DWORD written = GetShortPathNameW(full.c_str(), shortName.data(), n);
    shortName.resize(written < n ? written : 0);
    if (ToAnsi(shortName, ansi)) return ansi;
  }
  throw Exception(Format(
      "Имя файла схемы содержит знаки, которых нет в кодовой странице системы:\n\r%s", {fileName}));
}

}  // namespace

bool PrivateProfile::Exists(const std::string& fileName) {
  const DWORD attributes = GetFileAttributesW(FullPath(fileName).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string PrivateProfile::ReadString(const std::string& fileName, const std::string& section,
                                       const std::string& key) {
  const std::string path = AnsiFullPath(fileName);
  char buffer[kProfileBuffer];
  const DWORD n =
      GetPrivateProfileStringA(Utf8ToCp1251(section).c_str(), Utf8ToCp1251(key).c_str(), "", buffer,
                               static_cast<DWORD>(sizeof buffer), path.c_str());
  return Cp1251ToUtf8(std::string_view(buffer, n < sizeof buffer ? n : sizeof buffer - 1));
}

std::vector<std::string> PrivateProfile::SectionNames(const std::string& fileName) {
  const std::string path = AnsiFullPath(fileName);
  std::string buffer(64u << 10, '\0');
  DWORD n = 0;
  for (;;) {
    n = GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()),
                                       path.c_str());
    // A list that did not fit comes back as size - 2.
    if (n + 2 < buffer.size() || buffer.size() >= kMaxSectionList) break;
    buffer.assign(buffer.size() * 2, '\0');
  }
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (buffer[i] != '\0') continue;
    if (i > start) names.push_back(Cp1251ToUtf8(std::string_view(buffer).substr(start, i - start)));
    start = i + 1;
  }
  if (start < n) names.push_back(Cp1251ToUtf8(std::string_view(buffer).substr(start, n - start)));
  return names;
}

}  // namespace tallix
