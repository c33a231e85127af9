/*
 * Fills a report through COM automation and prints the names of the files it saved; builds for
 * other systems keep the same function, which only throws.
 */
#include "ctl/word_output.h"

#ifdef _WIN32
#include <windows.h>

#include "backends/automation_com.h"
#include "backends/locale_win.h"
#include "platform/com_apartment.h"
#include "text/utf.h"
#endif

#include "base/error.h"
#include "ctl/console.h"

namespace tallix {

#ifdef _WIN32

namespace {

// Word resolves a relative name against its own folder, not ours.
std::string FullPath(const std::string& path) {
  const std::u16string wide = Utf8ToUtf16(path);
  wchar_t buffer[32768];
  const DWORD n =
      GetFullPathNameW(reinterpret_cast<const wchar_t*>(wide.c_str()), 32768, buffer, nullptr);
  // 0 means the call failed, and 32768 or more that the buffer was too small; the name is then
  // passed on as given.
  if (n == 0 || n >= 32768) return path;
  return Utf16ToUtf8(std::u16string(buffer, buffer + n));
}

}  // namespace

void WordReport(TTallix& root, const std::string& templatePath, const std::string& base,
                report::TReportFormats formats) {
  SetUserLocale(platform::ReadUserLocale());  // the date placeholders' formats
  // Locals die in reverse order: the builder goes before the launcher it points to, and the
  // apartment outlives both.
  platform::ComApartment com;
  platform::ComLauncher launcher;
  report::TReport builder(report::ReportServices{&launcher, nullptr, nullptr});
  builder.Tree = &root;
  builder.CreateWordReport(FullPath(templatePath), FullPath(base), formats);
  for (const std::string& file : builder.SavedFiles()) WriteText(stdout, file + "\n");
  // Checked after the printing, so files saved before an interrupted save are still listed.
  if (!builder.SaveError().empty())
    throw Exception("отчет заполнен, но сохранение прервано: " + builder.SaveError());
}

#else

void WordReport(TTallix&, const std::string&, const std::string&, report::TReportFormats) {
  throw Exception("--word есть только в сборке для Windows: Word доступен через автоматизацию");
}

#endif

}  // namespace tallix
