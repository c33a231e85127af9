// The File menu (open text form, tree listing, scheme import) and the About box.
#include "app/about.h"
#include "app/main_window.h"
#include "model/tree_listing.h"
#include "store/store.h"
#include "text/files.h"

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
  if (AskFileName(fileName, true)) ExportToFile(*root_, fileName, false);
}

void MainWindow::ImportOpenClick() {
  if (RefusedWhileSurveying()) return;
  std::string fileName;
  std::exception_ptr failure;
  try {
    if (AskFileName(fileName, false)) {
      // A failed import leaves the tree as it was; one that succeeds has destroyed every
      // host, so a pending edit must not reach its old target.
      ImportFromFile(*root_, fileName, false);
      if (FileExists(fileName)) ForgetEditTarget();
    }
  } catch (...) {
    failure = std::current_exception();
  }
  ShowTree(*root_);
  if (failure) std::rethrow_exception(failure);
}

void MainWindow::SaveTreeClick() {
  if (RefusedWhileSurveying()) return;
  std::string fileName;
  if (!AskFileName(fileName, true)) return;
  std::vector<ListingLine> lines;
  const std::vector<HTREEITEM> nodes = treeView_->Nodes();
  lines.reserve(nodes.size());
  for (HTREEITEM node : nodes) {
    int level = 0;
    for (HTREEITEM p = treeView_->Parent(node); p; p = treeView_->Parent(p)) ++level;
    lines.push_back({level, treeView_->Text(node)});
  }
  ReplaceFileAtomically(fileName, TreeListing(lines));
}

void MainWindow::ImportFromHopvaneClick() {
  if (RefusedWhileSurveying()) return;
  dialogs_.Message(hwnd_, "Импорт схемы из Hopvane пока недоступен в этой версии программы.",
                   "Импорт схемы из Hopvane", MB_OK | MB_ICONINFORMATION);
}

void MainWindow::N5Click() { dialogs_.Message(hwnd_, AboutText(), kAboutCaption, MB_OK); }

}  // namespace tallix::app
