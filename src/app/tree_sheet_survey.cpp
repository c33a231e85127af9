// tsTree: the survey button, the progress label and the survey's progress events, which
// arrive on the main thread.
#include "app/equipment_view.h"
#include "app/tree_sheet.h"
#include "model/state_pictures.h"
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
}

void TreeSheet::SurveyGetInfo(THost& host, TItem& item, TValue& value, int32_t valIndex,
                              int32_t valCount) {
  progressLabel_.SetCaption(ValueText(host, item, value, valIndex, valCount));
}

void TreeSheet::SurveyDisconnect(THost& host) { progressLabel_.SetCaption(DisconnectText(host)); }

void TreeSheet::SurveyEnded() {
  btEnumTallix_.SetEnabled(true);
  btEnumTallix_.SetCaption("Обновить");
  progressLabel_.SetCaption(kFinishedText);
}

}  // namespace tallix::app
