#pragma once
// TReport builds Word reports from templates: it starts a Word instance of its own, saves a
// working copy of the template ("._" appended), fills the dates, repeats each table's last
// row once per host and fills it, splits cells of several lines into rows, saves the result
// in the chosen formats, closes the document, quits Word and, when asked, opens the files.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/tallix.h"
#include "report/automation.h"
#include "report/placeholders.h"

namespace tallix::report {

TALLIX_EXCEPTION(EReportError, Exception);

// The output formats of one report, one bit a format.
using TReportFormats = uint8_t;
enum TReportFormat : TReportFormats { rfDoc = 1, rfRTF = 2, rfHTML = 4, rfHTMLArch = 8 };

struct ReportFormatInfo {
  TReportFormat format;
  const char* extension;
  int32_t wordFormat;  // Word's save-format number
};
// The fixed saving (and opening) order: not the order of the bits.
inline constexpr std::array<ReportFormatInfo, 4> kSavingOrder{{
    {rfDoc, ".doc", 0},
    {rfRTF, ".rtf", 6},
    {rfHTMLArch, ".mht", 9},
    {rfHTML, ".htm", 10},
}};

enum class TTemplateKind : int { tkWord = 1 };
inline constexpr char kWordApplication[] = "Word.Application";
inline constexpr char kWorkingCopySuffix[] = "._";

struct ReportServices {
  automation::Launcher* launcher = nullptr;  // required; outlives the TReport
  // Opens a saved file as the shell does ("open"); failures are silent.
  std::function<void(const std::string& path)> openFile;
  Clock now;                                  // none: the system clock
  std::string wordProgId = kWordApplication;  // the registered name Word is started from
};

class TReport {
 public:
  explicit TReport(ReportServices services);

  // False when Tree is not set (nothing happens then); true when the document was filled.
  // An error during the work is passed on after the document is saved as far as it got,
  // closed and Word quit.
  bool CreateWordReport(const std::string& templatePath, const std::string& reportBase,
                        TReportFormats formats);
  // Whether the application of the kind is registered; starts nothing.
  bool CheckApplication(TTemplateKind kind);
  // Fills one cell of a data row for the host at `hostIndex` among the Tree's hosts.
  void FillCell(automation::Object& cell, const std::string& text, int32_t hostIndex);

  // What the last report saved, in saving order, and why the saving stopped (empty when
  // every chosen format was saved).
  const std::vector<std::string>& SavedFiles() const { return savedFiles_; }
  const std::string& SaveError() const { return saveError_; }

  TTallix* Tree = nullptr;
  bool ShowProcess = false;
  bool OpenReport = false;

 private:
  class SavingFolder;
  void FillTable(automation::Object& word, automation::Object& table, int32_t tableNumber);
  void SplitCells(automation::Object& word, automation::Object& table);
  void FillHostCell(automation::Object& cell, const std::string& text, const THost* host);
  void SaveFormats(automation::Object& document, const std::string& reportBase,
                   TReportFormats formats);
  void SaveInPlace(automation::Object& document, const std::string& path, int32_t format);
  void SaveAs(automation::Object& document, const std::string& path, std::optional<int32_t> format);

  ReportServices services_;
  std::vector<const THost*> hosts_;  // the Tree's hosts, in order, for one report
  std::vector<std::string> savedFiles_;
  std::string saveError_;
  bool saveAs2_ = true;  // false once Word turned out to lack SaveAs2
};

// The hosts among the root's children, in order.
std::vector<const THost*> HostsOf(const TTallix& root);

}  // namespace tallix::report
