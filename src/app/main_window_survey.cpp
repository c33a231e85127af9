// The survey tab: the survey button, the progress label and the handlers of the survey's
// events, which arrive on the main thread.
#include "app/main_window.h"
#include "model/state_pictures.h"
#include "store/store.h"

namespace tallix::app {

void MainWindow::btEnumTallixClick() {
  if (!root_->Active()) {
    if (pAddEdit_.Visible()) {
      // A pending add or edit would change the tree under the survey's feet.
      dialogs_.Message(hwnd_, "Завершите добавление или изменение элемента дерева.",
                       kQuestionCaption, MB_OK | MB_ICONWARNING);
      return;
    }
    btEnumTallix_.SetEnabled(false);
    btEnumTallix_.SetCaption("Прервать");
    label1_.SetCaption("Подготовка к поиску...");
    root_->Limit = -1;
    try {
      root_->StartSurvey();
    } catch (...) {
      btEnumTallix_.SetEnabled(true);
      btEnumTallix_.SetCaption("Обновить");
      throw;
    }
    btEnumTallix_.SetEnabled(true);
    // A survey over nothing may have ended inside StartSurvey already.
    if (root_->Active()) SetSurveyLock(true);
  } else {
    btEnumTallix_.SetCaption("Обновить");
    root_->StopSurvey();
    label1_.SetCaption("Поиск прерван");
  }
}

void MainWindow::Label1MouseUp() {
  if (root_->Active()) root_->SkipHost();
}

void MainWindow::SurveyConnect(THost& host) {
  // Hosts are shown by top-level nodes only, so the first of those is the first node of all.
  for (HTREEITEM node = treeView_->FirstChild(nullptr); node; node = treeView_->NextSibling(node)) {
    if (treeView_->Data(node) == &host) {
      treeView_->SetStateIndex(node, kSurveyedHost);
      break;
    }
  }
  label1_.SetCaption("Соединение к " + host.Caption);
}

void MainWindow::SurveyGetInfo(THost& host, TItem& item, TValue& value, int32_t valIndex,
                               int32_t valCount) {
  label1_.SetCaption(std::to_string(valIndex) + " из " + std::to_string(valCount) + ": " +
                     host.Caption + " -> " + item.Caption + " -> " + value.Caption);
}

void MainWindow::SurveyDisconnect(THost& host) {
  label1_.SetCaption("Отключение от " + host.Caption);
}

void MainWindow::SurveyTerminate() {
  SetSurveyLock(false);
  btEnumTallix_.SetEnabled(true);
  btEnumTallix_.SetCaption("Обновить");
  label1_.SetCaption("Поиск завершен");
  // The store is written even when the view could not be rebuilt.
  std::exception_ptr failure;
  try {
    ShowTree(*root_);
  } catch (...) {
    failure = std::current_exception();
  }
  SaveToFile(*root_, StorePath(), true);
  if (failure) std::rethrow_exception(failure);
}

void MainWindow::SetSurveyLock(bool locked) {
  // The survey reads the account and the limit on its worker.
  leUser_.edit.SetReadOnly(locked);
  lePassword_.edit.SetReadOnly(locked);
  edLimit_.SetReadOnly(locked);
  udLimit_.SetEnabled(!locked);
}

}  // namespace tallix::app
