#include "platform/com_apartment.h"

#include "platform/com_error.h"

namespace tallix::platform {

// S_FALSE (COM already started on this thread, same model) counts as a start and is
// balanced like one.
ComApartment::ComApartment(DWORD model) {
  CheckHr(CoInitializeEx(nullptr, model), "CoInitializeEx");
}

void EnterComForThread(DWORD model) { CheckHr(CoInitializeEx(nullptr, model), "CoInitializeEx"); }

}  // namespace tallix::platform
