#include "app/single_instance.h"

namespace tallix::app {

platform::KernelHandle AcquireSingleInstance(const wchar_t* name, const wchar_t* windowClass) {
  if (HANDLE existing = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name)) {
    platform::KernelHandle held(existing);
    if (HWND window = FindWindowW(windowClass, nullptr)) {
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      SetForegroundWindow(window);
    }
    return {};
  }
  platform::KernelHandle mutex(CreateMutexW(nullptr, TRUE, name));
  // Two copies starting at once: the loser sees the winner's mutex here.
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND window = FindWindowW(windowClass, nullptr)) SetForegroundWindow(window);
    return {};
  }
  return mutex;
}

}  // namespace tallix::app
