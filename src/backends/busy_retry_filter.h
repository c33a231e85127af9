#pragma once
// A COM message filter for the calling thread: an application that is busy (a dialog open,
// still starting) rejects calls with RPC_E_CALL_REJECTED, and COM asks the filter whether to
// retry. This one retries every 100 ms up to a limit, and meanwhile lets the thread's windows
// paint. COM consults message filters only on single-threaded apartments and only for calls
// to another process (Word runs out of process).
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

namespace tallix::platform {

class BusyRetryFilter {
 public:
  // Registers the filter on this thread, keeping the one it replaces; does nothing where the
  // thread cannot have one (a multithreaded apartment).
  explicit BusyRetryFilter(DWORD limitMs);
  ~BusyRetryFilter();
  BusyRetryFilter(const BusyRetryFilter&) = delete;
  BusyRetryFilter& operator=(const BusyRetryFilter&) = delete;

  bool Registered() const { return registered_; }

 private:
  IMessageFilter* filter_ = nullptr;
  IMessageFilter* previous_ = nullptr;
  bool registered_ = false;
};

// The limit a report waits for a busy Word.
inline constexpr DWORD kBusyRetryLimitMs = 30000;

}  // namespace tallix::platform
