#include "model/item_lines.h"

#include <algorithm>

#include "model/hash.h"

namespace tallix {

std::vector<MarkedLine> ItemLines(const TContainer& item) {
  // Only the properties that still have a line i are visited for instance i, so one long
  // value among many short ones costs its own lines, not its length times their number.
  std::vector<TContainer*> open;
  size_t total = 0;
  for (TContainer* child : item.Children()) {
    if (child->Values.Empty()) continue;
    open.push_back(child);
    total += static_cast<size_t>(child->Values.Count());
  }
  std::vector<MarkedLine> lines;
  lines.reserve(total);
  for (int i = 0; !open.empty(); ++i) {
    if (i > 0) lines.push_back({std::string(), 0});
    for (TContainer* child : open) {
      const TValue* value = As<TValue>(child);
      lines.push_back(
          {(child->Caption + ": ").append(child->Values[i]), value ? LineMark(i, *value) : 0});
    }
    std::erase_if(open, [i](const TContainer* c) { return c->Values.Count() <= i + 1; });
  }
  return lines;
}

}  // namespace tallix
