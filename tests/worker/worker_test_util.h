#pragma once
// Helpers of the worker tests: a recorder in place of the modal error box, events the
// tests hold a body in, and waits that keep the main thread's messages moving.
#include <windows.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/unique_handle.h"
#include "worker/error_box.h"
#include "worker/main_thread.h"

namespace tallix::test {

struct RecordingBox : ErrorBox {
  struct Shown {
    std::string text, caption;
    DWORD thread;
  };
  void Show(const std::string& text, const std::string& caption) override {
    std::lock_guard lock(m);
    shown.push_back({text, caption, GetCurrentThreadId()});
  }
  std::vector<Shown> Taken() {
    std::lock_guard lock(m);
    return shown;
  }
  std::mutex m;
  std::vector<Shown> shown;
};

// A handle on the calling thread that tells when it has ended.
inline platform::KernelHandle CurrentThreadHandle() {
  return platform::KernelHandle(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
}

inline bool IsSet(HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

inline bool PumpUntilSet(HANDLE h, int timeoutMs) {
  return PumpUntil([h] { return IsSet(h); }, timeoutMs);
}

inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

inline double MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace tallix::test
