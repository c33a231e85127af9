#include "app/ui/menu.h"

#include "app/ui/win_text.h"

namespace tallix::ui {

void AppendItems(HMENU menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.caption == "-")
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else
      AppendCommand(menu, item.id, item.caption);
  }
}

void AppendPopup(HMENU menu, const std::string& caption, HMENU popup) {
  AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
              platform::Wide(caption).c_str());
}

void AppendCommand(HMENU menu, int id, const std::string& caption) {
  AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(id), platform::Wide(caption).c_str());
}

std::string ItemCaption(HMENU menu, UINT position) {
  wchar_t buffer[256] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STRING | MIIM_FTYPE;
  info.dwTypeData = buffer;
  info.cch = static_cast<UINT>(std::size(buffer));
  if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return {};
  if (info.fType & MFT_SEPARATOR) return "-";
  return platform::Narrow(buffer);
}

ULONG_PTR ItemData(HMENU menu, int id) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(id), FALSE, &info)) return 0;
  return info.dwItemData;
}

void SetItemData(HMENU menu, int id, ULONG_PTR data) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  info.dwItemData = data;
  SetMenuItemInfoW(menu, static_cast<UINT>(id), FALSE, &info);
}

void EnableItem(HMENU menu, int id, bool enabled) {
  EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace tallix::ui
