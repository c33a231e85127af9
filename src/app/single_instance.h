#pragma once
// One copy of the program at a time: a named mutex, and the running copy's window brought
// forward when a second copy starts.
#include "platform/unique_handle.h"

namespace tallix::app {

// Opens the mutex `name`. When it exists, another copy runs: its top-level window of class
// `windowClass` (any title) is brought to the foreground and an empty handle comes back.
// Otherwise the mutex is created, owned by this process, and returned; the caller holds it
// until the process ends.
platform::KernelHandle AcquireSingleInstance(const wchar_t* name, const wchar_t* windowClass);

}  // namespace tallix::app
