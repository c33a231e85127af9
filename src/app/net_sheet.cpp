#include "app/net_sheet.h"

#include "app/command_ids.h"

namespace tallix::app {

void NetSheet::Create(HWND page) {
  note_.Create({page, kNetNote,
                "Здесь будет список серверов сетевого окружения: их поиск и добавление "
                "в дерево оборудования.",
                host_.Font()});
  layout_.Add(note_.Handle(), {8, 8, 295, 60}, ui::kLeft | ui::kTop | ui::kRight);
}

HWND NetSheet::Control(int id) const { return id == kNetNote ? note_.Handle() : nullptr; }

}  // namespace tallix::app
