// The options tab: the account and the instance limit of the survey, held by the root.
#include <algorithm>

#include "app/main_window.h"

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

void MainWindow::FillOptions(const TTallix& root) {
  // Refilling shows the settings; it changes none of them.
  fillingOptions_ = true;
  leUser_.edit.SetText(root.User);
  lePassword_.edit.SetText(root.Password);
  // A limit outside the up-down's range shows as its nearest end: -1 (every instance, as
  // every survey sets it) as 0, the field's own "no limit".
  udLimit_.SetPosition(std::clamp(root.Limit, udLimit_.Minimum(), udLimit_.Maximum()));
  fillingOptions_ = false;
}

void MainWindow::leUserKeyUp() {
  if (root_->Active()) return;  // the fields are read-only then
  root_->User = leUser_.edit.Text();
  root_->Password = lePassword_.edit.Text();
}

void MainWindow::edLimitChange() {
  if (fillingOptions_ || root_->Active()) return;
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
  root_->Limit = position;
}

bool MainWindow::edLimitKeyPress(wchar_t ch) {
  if (ch == 8) return GetWindowTextLengthW(edLimit_.Handle()) != 1;
  return ch >= L'0' && ch <= L'9';
}

}  // namespace tallix::app
