#pragma once
// Starting COM on a thread. Every start is checked: a thread already in a different
// apartment, or one where COM cannot start, throws EComError.
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

namespace tallix::platform {

// COM for the current thread for as long as the object lives (the program's main thread,
// tallixctl, tests).
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED);
  ~ComApartment() { CoUninitialize(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

// COM for the rest of the thread's life, never left: for a survey worker, whose COM objects
// may outlive every scope when the run is abandoned.
void EnterComForThread(DWORD model = COINIT_APARTMENTTHREADED);

}  // namespace tallix::platform
