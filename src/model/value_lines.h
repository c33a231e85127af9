#pragma once
// One walk over every value line of a tree, for whatever writes the lines out one by one (the
// CSV export, the survey's counts of lines added and changed, the database publisher) or a
// value's lines one by one (a cell of the HTML report).
//
// Order: tree order, then line order. Hosts as the root's children stand, each host's classes
// as they stand, each class's properties as they stand, and within a property its lines from
// the first to the last. A property without lines is not visited. Containers of any kind are
// walked at the three levels, as the tree view shows them; the lines of a container that is no
// TValue are unmarked.
//
// Line i of every property of a class belongs to the class's WMI instance i: the survey
// appends one line per instance to each property (or none where the class failed), so the line
// index is also the instance's.
#include <string_view>

#include "model/container.h"
#include "model/hash.h"

namespace tallix {

struct ValueLine {
  const TContainer* host = nullptr;
  const TContainer* item = nullptr;      // the WMI class
  const TContainer* property = nullptr;  // the WMI property, usually a TValue
  // Positions among their siblings, from 0 (names may repeat, so a name is no key).
  int hostIndex = 0, itemIndex = 0, propertyIndex = 0;
  int line = 0;  // index in property->Values, from 0: the instance within the class
  std::string_view text;
  int mark = kUnchanged;  // LineMark: kUnchanged, kAdded or kChanged
};

// visit(int line, std::string_view text, int mark) for each line of `property`, in order.
template <class Visit>
void ForEachLineOf(const TContainer& property, Visit&& visit) {
  const TValue* value =
      property.Kind() == ContainerKind::Value ? static_cast<const TValue*>(&property) : nullptr;
  const TStrings& lines = property.Values;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) visit(i, lines[i], value ? LineMark(i, *value) : kUnchanged);
}

// visit(const ValueLine&) for every value line below `root`, in the order above. The tree must
// stay unchanged during the walk.
template <class Visit>
void ForEachValueLine(const TContainer& root, Visit&& visit) {
  ValueLine at;
  const auto& hosts = root.Children();
  for (size_t h = 0; h < hosts.size(); ++h) {
    at.host = hosts[h];
    at.hostIndex = static_cast<int>(h);
    const auto& items = at.host->Children();
    for (size_t c = 0; c < items.size(); ++c) {
      at.item = items[c];
      at.itemIndex = static_cast<int>(c);
      const auto& properties = at.item->Children();
      for (size_t p = 0; p < properties.size(); ++p) {
        at.property = properties[p];
        at.propertyIndex = static_cast<int>(p);
        ForEachLineOf(*at.property, [&](int line, std::string_view text, int mark) {
          at.line = line;
          at.text = text;
          at.mark = mark;
          visit(static_cast<const ValueLine&>(at));
        });
      }
    }
  }
}

}  // namespace tallix
