/*
 * Builds the About box's text from the version strings in the running executable's own file. Each
 * value is looked up by a path made of the system's language and code page plus the value's name,
 * and the resource is read anew for each one. A failed lookup yields an empty string, so the text
 * is still put together.
 */
#include "app/about.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "app/store_location.h"
#include "app/ui/win_text.h"
#include "files/program_folder.h"

namespace tallix::app {

std::string GetTranslation() {
  char key[16];
  // The mask keeps the code page to four digits: 1251 gives 04E3, 65001 gives FDE9.
  std::snprintf(key, sizeof key, "%04X%04X", static_cast<unsigned>(GetSystemDefaultLangID()),
                static_cast<unsigned>(GetACP()) & 0xFFFF);
  return key;
}

std::string GetVersionValue(const std::string& key) {
  // The wide calls give the text itself, whatever the ANSI code page can show.
  const std::wstring path = platform::Wide(ProgramPath());
  if (path.empty()) return {};
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  const std::wstring query = platform::Wide("\\StringFileInfo\\" + GetTranslation() + "\\" + key);
  void* value = nullptr;
  UINT length = 0;
  // The pointer returned leads into the block, so the text must be converted before the block
  // goes.
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value) return {};
  const auto* text = static_cast<const wchar_t*>(value);
  // The length counts the terminating zero; stop at the first zero either way.
  size_t n = 0;
  while (n < length && text[n] != L'\0') ++n;
  return platform::Narrow(std::wstring_view(text, n));
}

std::string AboutText() {
  const std::string product = GetVersionValue("ProductName");
  const std::string version = GetVersionValue("FileVersion");
  const std::string description = GetVersionValue("FileDescription");
  const std::string comments = GetVersionValue("Comments");
  const std::string url = GetVersionValue("URL");
  const std::string copyright = GetVersionValue("LegalCopyright");
  // Separators stay when values are empty: with none found the result is " v" and four carriage
  // returns.
  return product + " v" + version + "\r" + description + "\r" + comments + "\r" + url + "\r" +
         copyright;
}

}  // namespace tallix::app
