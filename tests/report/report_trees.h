#pragma once
// Trees for the report tests, surveyed the way the survey fills them: each line carries the
// hash the survey gives it, and LastValues holds the lines of the survey before.
#include <memory>
#include <string>
#include <vector>

#include "model/hash.h"
#include "model/tallix.h"

namespace tallix::testing {

inline void SetLines(TStrings& list, const std::vector<std::string>& texts) {
  list.Clear();
  for (const std::string& t : texts) list.Add(t, UniqueStrHash(t, list));
}

inline THost* AddHost(TTallix& root, const std::string& name, const std::string& caption) {
  auto* host = root.Add<THost>();
  host->Name = name;
  host->Caption = caption;
  host->Enabled = true;
  return host;
}

inline TItem* AddItem(TContainer& host, const std::string& name, const std::string& caption) {
  auto* item = host.Add<TItem>();
  item->Name = name;
  item->Caption = caption;
  item->Enabled = true;
  return item;
}

// A property whose survey before found `before` and whose latest survey found `after`.
inline TValue* AddValue(TContainer& item, const std::string& name, const std::string& caption,
                        const std::vector<std::string>& before,
                        const std::vector<std::string>& after) {
  auto* value = item.Add<TValue>();
  value->Name = name;
  value->Caption = caption;
  SetLines(value->LastValues, before);
  SetLines(value->Values, after);
  return value;
}

// Three hosts: Cyrillic captions, values of several lines, lines added and changed, a host
// without one of the classes, a host never surveyed, and texts that need escaping or quoting.
inline std::unique_ptr<TTallix> SmallTree() {
  auto root = std::make_unique<TTallix>();
  THost* srv = AddHost(*root, "srv-01", "Сервер бухгалтерии");
  TItem* bios = AddItem(*srv, "Win32_BIOS", "BIOS");
  AddValue(*bios, "Version", "Версия", {"A01"}, {"A02"});
  AddValue(*bios, "SerialNumber", "Серийный номер", {"SN 123"}, {"SN 123"});
  TItem* disks = AddItem(*srv, "Win32_LogicalDisk", "Логические диски");
  AddValue(*disks, "DeviceID", "Диск", {"C:"}, {"C:", "D:"});
  AddValue(*disks, "VolumeName", "Метка", {"Система"}, {"Система", "Данные; архив \"2024\""});
  AddValue(*disks, "Size", "Размер", {"-1", "5"}, {"-1", "500"});

  THost* ws = AddHost(*root, "ws-02", "Рабочее место <Иванов & Co>");
  ws->Enabled = false;
  TItem* wsBios = AddItem(*ws, "Win32_BIOS", "BIOS");
  AddValue(*wsBios, "Version", "Версия", {"=1+2"}, {"=1+2"});
  AddValue(*wsBios, "SerialNumber", "Серийный номер", {}, {"", "Строка 1\r\nСтрока 2"});

  THost* pc = AddHost(*root, "pc-03", "pc-03");
  TItem* pcBios = AddItem(*pc, "Win32_BIOS", "BIOS");
  AddValue(*pcBios, "Version", "Версия", {}, {});
  TItem* cpu = AddItem(*pc, "Win32_Processor", "");
  AddValue(*cpu, "Name", "", {}, {"@home", "x", "y"});
  return root;
}

// The benchmark's tree: hosts x 10 classes x 10 properties x 4 lines; on every tenth host the
// last line of each property changed since the survey before, on every seventh one line added.
inline std::unique_ptr<TTallix> GeneratedTree(int hosts) {
  auto root = std::make_unique<TTallix>();
  for (int h = 0; h < hosts; ++h) {
    THost* host = AddHost(*root, "host" + std::to_string(h), "Сервер " + std::to_string(h));
    for (int c = 0; c < 10; ++c) {
      TItem* item = AddItem(*host, "Win32_Class" + std::to_string(c), "Класс " + std::to_string(c));
      for (int p = 0; p < 10; ++p) {
        std::vector<std::string> lines;
        for (int l = 0; l < 4; ++l)
          lines.push_back("value " + std::to_string(l) + " of property " + std::to_string(p) +
                          (l == 3 ? " в кириллице" : ""));
        std::vector<std::string> before = lines;
        if (h % 10 == 0) before.back() = "old value";
        if (h % 7 == 0) before.pop_back();
        AddValue(*item, "Property" + std::to_string(p), "Свойство " + std::to_string(p), before,
                 lines);
      }
    }
  }
  return root;
}

}  // namespace tallix::testing
