// tsTree: the survey button, the progress label and the survey's progress events, which
// arrive on the main thread.
#include <algorithm>

#include "app/equipment_view.h"
#include "app/tree_sheet.h"
#include "model/state_pictures.h"
#include "platform/wide.h"
#include "survey/survey_progress.h"

namespace tallix::app {

void TreeSheet::btEnumTallixClick() {
  if (!host_.SurveyRunning()) {
    if (pAddEdit_.Visible()) {
      // A pending add or edit would change the tree under the survey's feet.
      host_.Boxes().Message(host_.Window(), "Завершите добавление или изменение элемента дерева.",
                            "Внимание!", MB_OK | MB_ICONWARNING);
      return;
    }
    btEnumTallix_.SetEnabled(false);
    btEnumTallix_.SetCaption("Прервать");
    progressLabel_.SetCaption(kPreparingText);
    host_.Root().Limit = -1;
    try {
      host_.StartSurvey();
    } catch (...) {
      btEnumTallix_.SetEnabled(true);
      btEnumTallix_.SetCaption("Обновить");
      throw;
    }
    btEnumTallix_.SetEnabled(true);
  } else {
    btEnumTallix_.SetCaption("Обновить");
    host_.StopSurvey();
    progressLabel_.SetCaption(kStoppedText);
  }
}

void TreeSheet::ProgressLabelMouseUp() {
  if (host_.SurveyRunning()) host_.SkipHost();
}

void TreeSheet::SurveyConnect(THost& host) {
  EquipmentView& view = host_.Equipment();
  if (HTREEITEM node = view.NodeOfHost(&host)) view.Tree().SetStateIndex(node, kSurveyedHost);
  progressLabel_.SetCaption(ConnectText(host));
  SetHostLine(host, ConnectText(host));
}

void TreeSheet::SurveyGetInfo(THost& host, TItem& item, TValue& value, int32_t valIndex,
                              int32_t valCount) {
  const std::string text = ValueText(host, item, value, valIndex, valCount);
  progressLabel_.SetCaption(text);
  SetHostLine(host, text);
}

void TreeSheet::SurveyDisconnect(THost& host) {
  progressLabel_.SetCaption(DisconnectText(host));
  if (!perHostLines_) return;
  const auto at = std::find(inFlight_.begin(), inFlight_.end(), &host);
  if (at == inFlight_.end()) return;
  SendMessageW(hostLines_, LB_DELETESTRING, static_cast<WPARAM>(at - inFlight_.begin()), 0);
  inFlight_.erase(at);
}

void TreeSheet::SetHostLine(const THost& host, const std::string& text) {
  if (!perHostLines_) return;
  const std::wstring wide = platform::Wide(text);
  const auto at = std::find(inFlight_.begin(), inFlight_.end(), &host);
  if (at == inFlight_.end()) {
    inFlight_.push_back(&host);
    SendMessageW(hostLines_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    return;
  }
  const auto index = static_cast<WPARAM>(at - inFlight_.begin());
  SendMessageW(hostLines_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hostLines_, LB_DELETESTRING, index, 0);
  SendMessageW(hostLines_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessageW(hostLines_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(hostLines_, nullptr, TRUE);
}

void TreeSheet::HostLinesClick() {
  const LRESULT index = SendMessageW(hostLines_, LB_GETCURSEL, 0, 0);
  SendMessageW(hostLines_, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (index == LB_ERR || static_cast<size_t>(index) >= inFlight_.size()) return;
  // The line goes with the host's disconnect.
  if (host_.SurveyRunning()) host_.SkipHost(*inFlight_[static_cast<size_t>(index)]);
}

void TreeSheet::OnSurveyStateChanged(bool running) {
  perHostLines_ = running && host_.Settings().parallel > 1;
  inFlight_.clear();
  SendMessageW(hostLines_, LB_RESETCONTENT, 0, 0);
  if (perHostLines_)
    SetWindowPos(hostLines_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  else
    ShowWindow(hostLines_, SW_HIDE);
}

void TreeSheet::SurveyEnded() {
  btEnumTallix_.SetEnabled(true);
  btEnumTallix_.SetCaption("Обновить");
  progressLabel_.SetCaption(kFinishedText);
}

}  // namespace tallix::app
