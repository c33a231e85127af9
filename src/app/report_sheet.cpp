#include "app/report_sheet.h"

#include "app/command_ids.h"

namespace tallix::app {

void ReportSheet::Create(HWND page) {
  note_.Create({page, kReportNote,
                "Здесь будут шаблоны отчетов и построение отчетов по опросу "
                "оборудования.",
                host_.Font()});
  layout_.Add(note_.Handle(), {8, 8, 295, 60}, ui::kLeft | ui::kTop | ui::kRight);
}

HWND ReportSheet::Control(int id) const { return id == kReportNote ? note_.Handle() : nullptr; }

}  // namespace tallix::app
