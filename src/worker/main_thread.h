#pragma once
// The main thread's hidden message-only window: workers post closures to it, and every
// message loop of the main thread (its own, a message box's, a menu's) runs them.
#include <functional>

namespace tallix {

class MainThread {
 public:
  // Makes the calling thread the main thread (once; later calls do nothing). The first
  // THProcess calls it.
  static void Init();
  static bool IsCurrent();
  // Queues `task` for the main thread. False when there is none or the post failed.
  // Exceptions of `task` are caught at the window's edge.
  static bool Post(std::function<void()> task);
};

// Dispatches the calling thread's messages until `done` is true (true) or `timeoutMs`
// passed (false). For tests and for waits that must keep posted requests moving.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace tallix
