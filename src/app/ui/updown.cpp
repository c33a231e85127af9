#include "app/ui/updown.h"

#include <commctrl.h>

namespace tallix::ui {

void UpDown::Create(HWND parent, int id, HWND buddy, int minimum, int maximum) {
  // No UDS_ALIGNRIGHT: the arrows keep the place the layout gives them, beside the edit.
  hwnd_ = CreateChild({parent, UPDOWN_CLASSW, std::string(),
                       UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, id, nullptr});
  min_ = minimum;
  max_ = maximum;
  SendMessageW(hwnd_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessageW(hwnd_, UDM_SETRANGE32, minimum, maximum);
}

int UpDown::Position() const { return static_cast<int>(SendMessageW(hwnd_, UDM_GETPOS32, 0, 0)); }

void UpDown::SetPosition(int position) { SendMessageW(hwnd_, UDM_SETPOS32, 0, position); }

}  // namespace tallix::ui
