#include "model/item_lines.h"

#include <algorithm>

#include "model/hash.h"

namespace tallix {

std::vector<MarkedLine> ItemLines(const TContainer& item) {
  std::vector<MarkedLine> lines;
  int n = 0;
  for (const TContainer* child : item.Children()) n = std::max(n, child->Values.Count());
  for (int i = 0; i < n; ++i) {
    for (TContainer* child : item.Children()) {
      if (child->Values.Count() <= i) continue;
      const TValue* value = As<TValue>(child);
      lines.push_back({child->Caption + ": " + child->Values[i], value ? LineMark(i, *value) : 0});
    }
    if (i != n - 1) lines.push_back({std::string(), 0});
  }
  return lines;
}

}  // namespace tallix
