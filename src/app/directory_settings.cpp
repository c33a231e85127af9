#include "app/directory_settings.h"

#include <windows.h>

#include "base/error.h"
#include "files/system_error_text.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace tallix::app {

namespace {

constexpr wchar_t kSection[] = L"Directory";

std::string ReadKey(const std::wstring& file, const wchar_t* key) {
  wchar_t buffer[2048];
  GetPrivateProfileStringW(kSection, key, L"", buffer, static_cast<DWORD>(std::size(buffer)),
                           file.c_str());
  return platform::Narrow(buffer);
}

void WriteKey(const std::wstring& file, const wchar_t* key, const std::string& value) {
  if (!WritePrivateProfileStringW(kSection, key, platform::Wide(value).c_str(), file.c_str()))
    throw Exception("Не удается записать файл настроек \"" + platform::Narrow(file) +
                    "\": " + SystemErrorText(GetLastError()));
}

}  // namespace

DirectorySettings DirectorySettings::Load(const std::string& iniFile) {
  const std::wstring file = platform::Wide(iniFile);
  return {ReadKey(file, L"Server"), ReadKey(file, L"Base"), ReadKey(file, L"MaxAge")};
}

void DirectorySettings::Save(const std::string& iniFile) const {
  const std::wstring file = platform::Wide(iniFile);
  // A new file begins with the UTF-16 byte order mark: the profile functions then keep
  // Unicode text (a base DN in Cyrillic) instead of the ANSI code page's.
  if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const platform::KernelHandle h(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h) {
      const unsigned char bom[] = {0xFF, 0xFE};
      DWORD written = 0;
      WriteFile(h.get(), bom, sizeof bom, &written, nullptr);
    }
  }
  WriteKey(file, L"Server", server);
  WriteKey(file, L"Base", base);
  WriteKey(file, L"MaxAge", maxAge);
}

}  // namespace tallix::app
