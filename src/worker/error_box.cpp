/*
 * Shows errors in a Windows message box and holds the application title, which a mutex guards so
 * that threads can set and read it.
 */
#include "worker/error_box.h"

#include <windows.h>

#include <mutex>

#include "platform/wide.h"

namespace tallix {
namespace {

class MessageErrorBox : public ErrorBox {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    // The widened temporaries live until MessageBoxW returns.
    MessageBoxW(GetActiveWindow(), platform::Wide(text).c_str(), platform::Wide(caption).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  }
};

std::mutex titleLock;
std::string& TitleStore() {
  static std::string title = "Tallix";
  return title;
}

}  // namespace

ErrorBox& SystemErrorBox() {
  static MessageErrorBox box;
  return box;
}

void SetApplicationTitle(const std::string& title) {
  std::lock_guard lock(titleLock);
  TitleStore() = title;
}

std::string ApplicationTitle() {
  // The return value is copied before the lock is released.
  std::lock_guard lock(titleLock);
  return TitleStore();
}

}  // namespace tallix
