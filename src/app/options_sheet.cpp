// tsOptions: the account and the instance limit of the survey.
#include "app/options_sheet.h"

#include <algorithm>

#include "app/command_ids.h"

namespace tallix::app {

namespace {

// The up-down's position for the text of edLimit: the number typed, at most the up-down's
// maximum; an empty field or one without digits counts as 0, no limit.
int LimitPosition(const std::string& text, int maximum) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = std::min<long long>(value * 10 + (c - '0'), maximum + 1LL);
  }
  return static_cast<int>(std::min<long long>(value, maximum));
}

}  // namespace

OptionsSheet::OptionsSheet(SheetHost& host)
    : TabSheet(host), layout_(kSheetDesignWidth, kSheetDesignHeight) {}

void OptionsSheet::Create(HWND page) {
  HFONT font = host_.Font();
  leUser_.Create({page, kUser, "Пользователь (логин)", font});
  lePassword_.Create({page, kPassword, "Пароль", font, true});
  leUser_.edit.onKeyUp = [this] { host_.RunHandler([&] { leUserKeyUp(); }); };
  lePassword_.edit.onKeyUp = [this] { host_.RunHandler([&] { leUserKeyUp(); }); };
  mInfo_.Create(
      page, kInfo,
      {"Данные настройки ", "необходимы для опроса сети ", "в целях получения WMI ", "информации. ",
       "Предпочтительно указать ", "пароль и \"логин\" ", "администратора домена."},
      font);
  limitCaption_.Create(
      {page, kLimitCaption, "Ограничение на количество полученных свойств:", font, false, true});
  host_.Hints().Add(limitCaption_.Handle(),
                    "Например: количество записей в системном логе удаленного хоста");
  edLimit_.Create({page, kLimit, "0", font});
  host_.Hints().Add(edLimit_.Handle(), "0 - без ограничения");
  edLimit_.onChar = [this](wchar_t ch) { return edLimitKeyPress(ch); };
  udLimit_.Create(page, kLimitUpDown, edLimit_.Handle(), 0, 10000);
  fillingOptions_ = true;
  udLimit_.SetPosition(0);
  fillingOptions_ = false;
  CreateSetting(page, classTimeout_, kClassTimeoutCaption, "Ждать ответа класса, с:",
                "Класс, не ответивший за это время (от 1 до 86400 секунд), пропускается и "
                "сохраняет прежние значения",
                1, 86400, &SurveySettings::classTimeout, {8, 150, 150, 13});
  CreateSetting(page, hostTimeout_, kHostTimeoutCaption, "Ждать компьютер, с:",
                "Компьютер, не опрошенный за это время (от 1 до 86400 секунд), пропускается; "
                "опрошенные классы остаются",
                1, 86400, &SurveySettings::hostTimeout, {160, 150, 146, 13});
  CreateSetting(page, parallel_, kParallelCaption, "Одновременно опрашивать:",
                "Сколько компьютеров опрашивать одновременно (от 1 до 64)", 1, 64,
                &SurveySettings::parallel, {8, 196, 200, 13});
  FillSettings();

  leUser_.AddTo(layout_, {8, 24, 121, 21});
  lePassword_.AddTo(layout_, {8, 64, 121, 21});
  // The system's UI face is wider than the designer's: the memo and the label take the room
  // up to the sheet's right edge, so that no line wraps or is cut.
  layout_.Add(mInfo_.Handle(), {136, 8, 170, 97}, ui::kTopLeft);
  layout_.Add(limitCaption_.Handle(), {8, 104, 298, 13}, ui::kTopLeft);
  layout_.Add(edLimit_.Handle(), {8, 120, 49, 21}, ui::kTopLeft);
  layout_.Add(udLimit_.Handle(), {57, 120, 17, 21}, ui::kTopLeft);
}

void OptionsSheet::CreateSetting(HWND page, NumberSetting& s, int id, const char* caption,
                                 const char* hint, int low, int high, int SurveySettings::*field,
                                 ui::DesignRect at) {
  HFONT font = host_.Font();
  s.field = field;
  s.caption.Create({page, id, caption, font, false, true});
  s.edit.Create({page, id + 1, std::to_string(host_.Settings().*field), font});
  host_.Hints().Add(s.edit.Handle(), hint);
  host_.Hints().Add(s.caption.Handle(), hint);
  s.edit.onChar = [](wchar_t ch) { return ch == 8 || (ch >= L'0' && ch <= L'9'); };
  s.upDown.Create(page, id + 2, s.edit.Handle(), low, high);
  layout_.Add(s.caption.Handle(), at, ui::kTopLeft);
  layout_.Add(s.edit.Handle(), {at.x, at.y + 16, 49, 21}, ui::kTopLeft);
  layout_.Add(s.upDown.Handle(), {at.x + 49, at.y + 16, 17, 21}, ui::kTopLeft);
}

void OptionsSheet::FillSettings() {
  fillingOptions_ = true;
  for (NumberSetting* s : {&classTimeout_, &hostTimeout_, &parallel_})
    s->upDown.SetPosition(host_.Settings().*(s->field));
  fillingOptions_ = false;
}

void OptionsSheet::SettingChanged(NumberSetting& s) {
  if (fillingOptions_ || host_.SurveyRunning()) return;
  // Only a whole number in range is a setting; anything else (an empty field while typing)
  // keeps the one before.
  const std::string text = s.edit.Text();
  long long n = 0;
  bool ok = !text.empty() && text.size() <= 9;
  for (char c : text) {
    if (c < '0' || c > '9') ok = false;
    n = n * 10 + (c - '0');
  }
  if (!ok || n < s.upDown.Minimum() || n > s.upDown.Maximum()) return;
  if (host_.Settings().*(s.field) == n) return;
  host_.Settings().*(s.field) = static_cast<int>(n);
  host_.SaveSettings();
}

bool OptionsSheet::OnCommand(int id, int code, HWND control) {
  for (NumberSetting* s : {&classTimeout_, &hostTimeout_, &parallel_}) {
    if (control == s->edit.Handle() && control) {
      if (code == EN_CHANGE) SettingChanged(*s);
      return true;
    }
  }
  if (id != kLimit || control != edLimit_.Handle()) return false;
  if (code == EN_CHANGE) edLimitChange();
  return true;
}

void OptionsSheet::OnSurveyStateChanged(bool running) {
  leUser_.edit.SetReadOnly(running);
  lePassword_.edit.SetReadOnly(running);
  edLimit_.SetReadOnly(running);
  udLimit_.SetEnabled(!running);
  // A survey takes the settings as they are at its start.
  for (NumberSetting* s : {&classTimeout_, &hostTimeout_, &parallel_}) {
    s->edit.SetReadOnly(running);
    s->upDown.SetEnabled(!running);
  }
}

void OptionsSheet::FillOptions(const TTallix& root) {
  // Refilling shows the settings; it changes none of them.
  fillingOptions_ = true;
  leUser_.edit.SetText(root.User);
  lePassword_.edit.SetText(root.Password);
  // A limit outside the up-down's range shows as its nearest end: -1 (every instance, as
  // every survey sets it) as 0, the field's own "no limit".
  udLimit_.SetPosition(std::clamp(root.Limit, udLimit_.Minimum(), udLimit_.Maximum()));
  fillingOptions_ = false;
}

void OptionsSheet::leUserKeyUp() {
  if (host_.SurveyRunning()) return;  // the fields are read-only then
  host_.Root().User = leUser_.edit.Text();
  host_.Root().Password = lePassword_.edit.Text();
}

void OptionsSheet::edLimitChange() {
  if (fillingOptions_ || host_.SurveyRunning()) return;
  // The up-down reads the field before each step, so the field's number is its position.
  const std::string text = edLimit_.Text();
  const int position = LimitPosition(text, udLimit_.Maximum());
  if (position == udLimit_.Maximum() && text != std::to_string(position)) {
    // A number above the range shows as the range's end, which is what is set; the new
    // text comes back here.
    const std::string shown = std::to_string(position);
    edLimit_.SetText(shown);
    SendMessageW(edLimit_.Handle(), EM_SETSEL, shown.size(), shown.size());
    return;
  }
  host_.Root().Limit = position;
}

bool OptionsSheet::edLimitKeyPress(wchar_t ch) {
  if (ch == 8) return GetWindowTextLengthW(edLimit_.Handle()) != 1;
  return ch >= L'0' && ch <= L'9';
}

HWND OptionsSheet::Control(int id) const {
  switch (id) {
    case kUser:
      return leUser_.edit.Handle();
    case kPassword:
      return lePassword_.edit.Handle();
    case kInfo:
      return mInfo_.Handle();
    case kLimitCaption:
      return limitCaption_.Handle();
    case kLimit:
      return edLimit_.Handle();
    case kLimitUpDown:
      return udLimit_.Handle();
  }
  for (const NumberSetting* s : {&classTimeout_, &hostTimeout_, &parallel_}) {
    if (id == GetDlgCtrlID(s->caption.Handle())) return s->caption.Handle();
    if (id == GetDlgCtrlID(s->edit.Handle())) return s->edit.Handle();
    if (id == GetDlgCtrlID(s->upDown.Handle())) return s->upDown.Handle();
  }
  return nullptr;
}

}  // namespace tallix::app
