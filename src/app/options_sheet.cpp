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

  leUser_.AddTo(layout_, {8, 24, 121, 21});
  lePassword_.AddTo(layout_, {8, 64, 121, 21});
  // The system's UI face is wider than the designer's: the memo and the label take the room
  // up to the sheet's right edge, so that no line wraps or is cut.
  layout_.Add(mInfo_.Handle(), {136, 8, 170, 97}, ui::kTopLeft);
  layout_.Add(limitCaption_.Handle(), {8, 104, 298, 13}, ui::kTopLeft);
  layout_.Add(edLimit_.Handle(), {8, 120, 49, 21}, ui::kTopLeft);
  layout_.Add(udLimit_.Handle(), {57, 120, 17, 21}, ui::kTopLeft);
}

bool OptionsSheet::OnCommand(int id, int code, HWND control) {
  if (id != kLimit || control != edLimit_.Handle()) return false;
  if (code == EN_CHANGE) edLimitChange();
  return true;
}

void OptionsSheet::OnSurveyStateChanged(bool running) {
  leUser_.edit.SetReadOnly(running);
  lePassword_.edit.SetReadOnly(running);
  edLimit_.SetReadOnly(running);
  udLimit_.SetEnabled(!running);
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
  return nullptr;
}

}  // namespace tallix::app
