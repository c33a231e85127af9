#pragma once
// tsReport, " Отчет ": the Word templates beside the program, the output formats, and the
// report itself, made with the window's TReport over its tree. Beside Word's formats, two
// that need no office program: the program's own HTML page and a CSV export.
#include <memory>
#include <string>
#include <vector>

#include "app/sheet.h"
#include "app/ui/button.h"
#include "app/ui/check_box.h"
#include "app/ui/combo_box.h"
#include "app/ui/label.h"
#include "app/ui/layout.h"
#include "backends/automation_com.h"
#include "report/word_report.h"

namespace tallix::app {

class ReportSheet : public TabSheet {
 public:
  explicit ReportSheet(SheetHost& host);
  ~ReportSheet() override;

  std::string Caption() const override { return " Отчет "; }
  void Create(HWND page) override;
  void Layout(HWND page, UINT dpi) override { layout_.Apply(page, dpi); }
  bool OnCommand(int id, int code, HWND control) override;
  HWND Control(int id) const override;

  // tsReportShow: the list is rebuilt each time the tab is shown.
  void tsReportShow() { FillTemplateList(); }
  void FillTemplateList();
  void cbTemplatesSelect();
  void btReportClick();

  // What the last report said: where the files are, or why there are none.
  std::string Status() const;
  // The registered name Word is started from (tests name one that is not registered).
  void UseWordApplication(const std::string& progId);

 private:
  static LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                   DWORD_PTR self);
  void MakeReport(std::vector<std::string>& saved);
  void UpdateReportButton();
  void SetStatus(const std::string& text);
  bool OwnFormatChosen() const;

  platform::ComLauncher launcher_;
  std::unique_ptr<report::TReport> report_;
  HWND page_ = nullptr;
  bool wordAvailable_ = true;  // as the last template selection found it

  ui::Label label2_;
  ui::ComboBox cbTemplates_;
  HWND gbReportType_ = nullptr;
  ui::CheckBox cbDoc_, cbRTF_, cbHTML_, cbHTMLArch_;
  ui::Label ownFormats_;
  ui::CheckBox cbPlainHTML_, cbCSV_;
  ui::CheckBox cbShowProcess_, cbOpenReport_;
  ui::Label status_;
  ui::Button btReport_;
  ui::AnchorLayout layout_;
};

}  // namespace tallix::app
