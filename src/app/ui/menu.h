#pragma once
// Building menus from tables of items.
#include <windows.h>

#include <string>
#include <vector>

namespace tallix::ui {

struct MenuItem {
  int id = 0;           // 0: separator
  std::string caption;  // "-" for a separator
};

// Appends the items to `menu`.
void AppendItems(HMENU menu, const std::vector<MenuItem>& items);
void AppendPopup(HMENU menu, const std::string& caption, HMENU popup);
void AppendCommand(HMENU menu, int id, const std::string& caption);

std::string ItemCaption(HMENU menu, UINT position);
// Application data of an item, found by its command id.
ULONG_PTR ItemData(HMENU menu, int id);
void SetItemData(HMENU menu, int id, ULONG_PTR data);
void EnableItem(HMENU menu, int id, bool enabled);

}  // namespace tallix::ui
