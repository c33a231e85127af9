#pragma once
// The generated tree the store benchmarks measure: hosts x 10 classes x 10 properties x 4 lines.
#include <cstdint>
#include <string>

#include "model/tallix.h"

namespace tallix::bench {

// Appends `hosts` enabled hosts to `root`; `line(property, index)` gives the text of each of a
// property's four lines.
template <class LineText>
void AddGeneratedHosts(TTallix& root, int64_t hosts, LineText line) {
  for (int64_t h = 0; h < hosts; ++h) {
    auto* host = root.Add<THost>();
    host->Name = "host" + std::to_string(h);
    host->Caption = "Сервер " + std::to_string(h);
    host->Enabled = true;
    for (int c = 0; c < 10; ++c) {
      auto* item = host->Add<TItem>();
      item->Name = "Win32_Class" + std::to_string(c);
      item->Caption = "Класс";
      item->Enabled = true;
      for (int p = 0; p < 10; ++p) {
        auto* value = item->Add<TValue>();
        value->Name = "Property" + std::to_string(p);
        value->Caption = "Свойство " + std::to_string(p);
        value->LastUpdate = 45000.5 + static_cast<double>(h);
        for (int l = 0; l < 4; ++l) value->Values.Add(line(p, l));
      }
    }
  }
}

}  // namespace tallix::bench
