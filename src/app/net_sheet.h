#pragma once
// tsNet, "Сетевое окружение": for now a note of what the tab will hold.
#include <string>

#include "app/sheet.h"
#include "app/ui/label.h"
#include "app/ui/layout.h"

namespace tallix::app {

class NetSheet : public TabSheet {
 public:
  explicit NetSheet(SheetHost& host)
      : TabSheet(host), layout_(kSheetDesignWidth, kSheetDesignHeight) {}

  std::string Caption() const override { return "Сетевое окружение"; }
  void Create(HWND page) override;
  void Layout(HWND page, UINT dpi) override { layout_.Apply(page, dpi); }
  HWND Control(int id) const override;

 private:
  ui::Label note_;
  ui::AnchorLayout layout_;
};

}  // namespace tallix::app
