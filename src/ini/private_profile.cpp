#include "ini/private_profile.h"

#include <windows.h>

#include "base/error.h"
#include "files/files.h"
#include "platform/wide.h"
#include "text/cp1251.h"
#include "text/utf.h"

namespace tallix {

namespace {

// A section list larger than this is no scheme anyone keeps.
constexpr DWORD kMaxSectionList = 64u << 20;
// Larger UTF-8 files are read as they are rather than copied.
constexpr size_t kMaxConvertedFile = 64u << 20;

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

// UTF-8 that the reader would take for the ANSI code page: no byte order mark, not plain
// ASCII, and valid (a code page 1251 text almost never is).
bool IsUtf8WithoutBom(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 ||
      bytes.rfind("\xFE\xFF", 0) == 0 || IsAscii(bytes))
    return false;
  // The conversion turns each malformed byte into U+FFFD: only valid UTF-8 comes back whole.
  return Utf16ToUtf8(Utf8ToUtf16(bytes)) == bytes;
}

// A UTF-16LE copy with its byte order mark, in a fresh file of the temporary folder; empty
// when it cannot be made.
std::wstring WriteUtf16Copy(const std::string& utf8) {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  wchar_t name[MAX_PATH + 1];
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"tlx", 0, name) == 0) return {};
  const std::u16string wide = Utf8ToUtf16(utf8);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + wide.size() * 2);
  for (char16_t c : wide) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return {};
  }
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(name);
    return {};
  }
  return name;
}

}  // namespace

PrivateProfile::~PrivateProfile() {
  for (const std::wstring& copy : copies_) DeleteFileW(copy.c_str());
}

std::string PrivateProfile::ReadablePath(const std::string& fileName) {
  WIN32_FILE_ATTRIBUTE_DATA now{};
  GetFileAttributesExW(FullPath(fileName).c_str(), GetFileExInfoStandard, &now);
  const uint64_t nowSize = (uint64_t{now.nFileSizeHigh} << 32) | now.nFileSizeLow;
  const uint64_t nowTime =
      (uint64_t{now.ftLastWriteTime.dwHighDateTime} << 32) | now.ftLastWriteTime.dwLowDateTime;
  const auto known = readable_.find(fileName);
  if (known != readable_.end() && known->second.size == nowSize && known->second.time == nowTime)
    return known->second.path;
  std::string path = AnsiFullPath(fileName);
  std::string bytes;
  uint64_t size = 0;
  // A scheme is small; a huge file is left to the reader as it is.
  if (ReadFileStart(fileName, 0, bytes, size) && size <= kMaxConvertedFile &&
      ReadWholeFile(fileName, bytes) && IsUtf8WithoutBom(bytes)) {
    const std::wstring copy = WriteUtf16Copy(bytes);
    if (!copy.empty()) {
      copies_.push_back(copy);
      path = AnsiFullPath(Utf16ToUtf8(std::u16string(copy.begin(), copy.end())));
    }
  }
  readable_[fileName] = Readable{path, nowSize, nowTime};
  return path;
}

bool PrivateProfile::Exists(const std::string& fileName) {
  const DWORD attributes = GetFileAttributesW(FullPath(fileName).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string PrivateProfile::ReadString(const std::string& fileName, const std::string& section,
                                       const std::string& key) {
  const std::string path = ReadablePath(fileName);
  char buffer[kProfileBuffer];
  const DWORD n =
      GetPrivateProfileStringA(Utf8ToCp1251(section).c_str(), Utf8ToCp1251(key).c_str(), "", buffer,
                               static_cast<DWORD>(sizeof buffer), path.c_str());
  return Cp1251ToUtf8(std::string_view(buffer, n < sizeof buffer ? n : sizeof buffer - 1));
}

std::vector<std::string> PrivateProfile::SectionNames(const std::string& fileName) {
  const std::string path = ReadablePath(fileName);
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
