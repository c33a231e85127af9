// The File menu (open text form, tree listing, scheme import) and the About box.
#include <optional>

#include "app/about.h"
#include "app/long_work.h"
#include "app/main_window.h"
#include "files/files.h"
#include "files/replacing_file.h"
#include "ini/private_profile.h"
#include "ini/scheme_import.h"
#include "model/catalogue.h"
#include "model/tree_listing.h"
#include "store/store.h"

namespace tallix::app {

bool MainWindow::AskFileName(std::string& fileName, bool save) {
  std::string name = openDialogFileName_;
  if (!(save ? dialogs_.SaveFile(hwnd_, name) : dialogs_.OpenFile(hwnd_, name))) return false;
  openDialogFileName_ = name;
  if (name.empty()) return false;
  fileName = name;
  return true;
}

void MainWindow::ExportOpenClick() {
  if (RefusedWhileSurveying()) return;
  std::string fileName;
  if (!AskFileName(fileName, true)) return;
  LongWork work(hwnd_, "Экспорт в открытый формат...", IsLargeTree(*root_));
  RunKeepingPaint([&] { ExportToFile(*root_, fileName, false); });
}

void MainWindow::ImportOpenClick() {
  if (RefusedWhileSurveying()) return;
  std::string fileName;
  std::exception_ptr failure;
  std::optional<LongWork> work;
  bool containersReplaced = false;
  try {
    if (AskFileName(fileName, false)) {
      work.emplace(hwnd_, "Импорт из открытого формата...", IsLargeFile(fileName));
      // The tree goes to the store first and is let go before the text's is read (two large
      // trees at once are more than the window should hold); a failed import brings it back
      // from there. Either way the hosts may be other containers now, so a pending edit must
      // not reach its old target.
      RunKeepingPaint([&] {
        ImportFromFileKeepingStore(*root_, fileName, false, StorePath(), containersReplaced);
      });
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (containersReplaced) ForgetEditTarget();
  ShowTree(*root_);
  if (failure) std::rethrow_exception(failure);
}

void MainWindow::SaveTreeClick() {
  if (RefusedWhileSurveying()) return;
  std::string fileName;
  if (!AskFileName(fileName, true)) return;
  LongWork work(hwnd_, "Сохранение дерева...", IsLargeTree(*root_));
  // The lines the view shows, taken from the tree as tallixctl does.
  RunKeepingPaint([&] {
    // Written host by host as it is made, as tallixctl list writes it: neither the lines nor
    // the file's bytes are held whole (the same bytes as the listing of TreeLines).
    ReplaceFileStreaming(fileName, [&](ByteSink& sink) { WriteTreeListing(*root_, sink); });
  });
}

void MainWindow::ImportFromHopvaneClick() {
  if (RefusedWhileSurveying()) return;
  std::string fileName;
  std::exception_ptr failure;
  try {
    if (AskFileName(fileName, false)) {
      // The whole scheme and the catalogue are read first: a bad file leaves every host.
      PrivateProfile profile;
      const PreparedScheme scheme =
          PrepareSchemeImport(profile, fileName, DataFolder() + kCatalogueFileName);
      // A scheme with no unit would empty the tree: only when the user says so.
      const std::string why = WhyImportEmptiesTheTree(*root_, scheme);
      const bool go =
          why.empty() ||
          dialogs_.Message(hwnd_, why + "\n\rВсе равно очистить список оборудования?",
                           kQuestionCaption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
      if (go) {
        ForgetContainers();
        ReplaceHosts(*root_, scheme);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  ShowTree(*root_);
  if (failure) std::rethrow_exception(failure);
}

void MainWindow::AboutClick() { dialogs_.Message(hwnd_, AboutText(), kAboutCaption, MB_OK); }

}  // namespace tallix::app
