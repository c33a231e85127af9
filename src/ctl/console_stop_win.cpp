#include <windows.h>

#include <atomic>

#include "ctl/console_stop.h"

namespace tallix {

namespace {

// Written on the console's control thread, read by the command.
std::atomic<bool> requested{false};
std::atomic<void (*)()> wakeUp{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  requested = true;
  if (void (*wake)() = wakeUp.load()) wake();
  return TRUE;
}

}  // namespace

ConsoleStop::ConsoleStop(void (*wake)()) {
  requested = false;
  wakeUp = wake;
  installed_ = SetConsoleCtrlHandler(OnConsoleControl, TRUE) != 0;
}

void ConsoleStop::Remove() {
  if (!installed_) return;
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  installed_ = false;
}

bool ConsoleStop::Requested() const { return requested.load(); }

}  // namespace tallix
