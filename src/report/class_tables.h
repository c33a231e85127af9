#pragma once
// The tree regrouped by WMI class, as a report lays it out: one table per class name, in the
// order the classes first appear; one row per host that has the class, in host order; one
// column per property name, in the order the properties first appear. Nothing is dropped:
// a host holding a class twice gets two rows, a class holding a property name twice two
// columns of that name.
#include <vector>

#include "model/tallix.h"

namespace tallix {

struct ClassRow {
  const TContainer* host = nullptr;
  const TContainer* item = nullptr;
  // One entry per column of the table; nullptr where this host's class lacks the property.
  std::vector<const TContainer*> cells;
};

struct ClassTable {
  const TContainer* item =
      nullptr;  // the first class of this name: its Name and Caption head the table
  std::vector<const TContainer*> columns;  // the first property of each column
  std::vector<ClassRow> rows;
};

// The containers stay the tree's: the tables are valid while the tree is left unchanged.
std::vector<ClassTable> ClassTables(const TTallix& root);

}  // namespace tallix
