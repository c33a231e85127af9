#pragma once
// Where a worker's error texts are shown. The system box is modal; tests put a recorder
// in its place.
#include <string>

namespace tallix {

class ErrorBox {
 public:
  virtual ~ErrorBox() = default;
  // UTF-8 text and caption; the box has an OK button and the error icon.
  virtual void Show(const std::string& text, const std::string& caption) = 0;
};

// MessageBoxW with the error icon, brought to the foreground, OK only.
ErrorBox& SystemErrorBox();

// The application's title, the caption of error boxes; the main window sets it.
void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();  // "Tallix" until set

}  // namespace tallix
