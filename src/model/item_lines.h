#pragma once
// The value lines the tree view shows below a WMI class, grouped by instance.
#include <string>
#include <vector>

#include "model/container.h"

namespace tallix {

struct MarkedLine {
  std::string text;
  int mark = 0;  // LineMark: 0 unchanged, 1 added, 3 changed
};

// For each instance i: "Caption: line i" of every property that has a line i, then an empty
// separator line (none after the last instance).
std::vector<MarkedLine> ItemLines(const TContainer& item);

}  // namespace tallix
