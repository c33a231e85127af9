#include "worker/error_box.h"

#include <windows.h>

#include <mutex>

#include "text/utf.h"

namespace tallix {
namespace {

class MessageErrorBox : public ErrorBox {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    const std::u16string text16 = Utf8ToUtf16(text);
    const std::u16string caption16 = Utf8ToUtf16(caption);
    MessageBoxW(GetActiveWindow(), reinterpret_cast<const wchar_t*>(text16.c_str()),
                reinterpret_cast<const wchar_t*>(caption16.c_str()),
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
  std::lock_guard lock(titleLock);
  return TitleStore();
}

}  // namespace tallix
