#pragma once
// tsOptions, "Опции": the survey's account and instance limit, held by the root.
#include <string>

#include "app/sheet.h"
#include "app/survey_settings.h"
#include "app/ui/label.h"
#include "app/ui/labeled_edit.h"
#include "app/ui/layout.h"
#include "app/ui/memo.h"
#include "app/ui/updown.h"

namespace tallix::app {

class OptionsSheet : public TabSheet {
 public:
  explicit OptionsSheet(SheetHost& host);

  std::string Caption() const override { return "Опции"; }
  void Create(HWND page) override;
  void Layout(HWND page, UINT dpi) override { layout_.Apply(page, dpi); }
  bool OnCommand(int id, int code, HWND control) override;
  // The survey reads the account and the limit on its worker: read-only meanwhile.
  void OnSurveyStateChanged(bool running) override;
  // Refilled from the root whenever the tree is shown.
  void OnTreeShown() override { FillOptions(host_.Root()); }
  HWND Control(int id) const override;

 private:
  void FillOptions(const TTallix& root);
  // One setting of Tallix.ini: a caption, an edit of digits and its arrows.
  struct NumberSetting {
    ui::Label caption;
    ui::Edit edit;
    ui::UpDown upDown;
    int SurveySettings::*field = nullptr;
  };
  void CreateSetting(HWND page, NumberSetting& s, int id, const char* caption, const char* hint,
                     int low, int high, int SurveySettings::*field, ui::DesignRect at);
  void SettingChanged(NumberSetting& s);
  void FillSettings();
  void leUserKeyUp();
  void edLimitChange();
  bool edLimitKeyPress(wchar_t ch);

  ui::LabeledEdit leUser_, lePassword_;
  ui::Memo mInfo_;
  ui::Label limitCaption_;  // Label3
  ui::Edit edLimit_;
  ui::UpDown udLimit_;
  NumberSetting classTimeout_, hostTimeout_, parallel_;
  ui::AnchorLayout layout_;
  bool fillingOptions_ = false;  // refilling the fields changes no setting
};

}  // namespace tallix::app
