#pragma once
// What differs between two equipment trees (two stores, or a store and one kept in the
// history): hosts added and removed, and for every host, class and property the value
// lines added, removed or changed.
//
// Hosts are matched by Name (the n-th host of a name with the n-th of that name), classes
// within a host and properties within a class likewise. A property's lines are compared as
// a bag: a line that both trees hold is unchanged wherever it stands; of the lines that only
// one tree holds, the first removed and the first added make one change, and so on, the
// rest being added or removed. A class or property that only one tree has counts as one
// with no lines in the other. The values of a host added or removed are not listed.
#include <string>
#include <vector>

#include "model/container.h"

namespace tallix {

struct LineChange {
  enum Kind { Added, Removed, Changed };
  Kind kind = Added;
  std::string before;  // Removed, Changed
  std::string after;   // Added, Changed
  // The line's index in the new value (Added, Changed) or the old one (Removed), from 0: line i
  // of each property of a class belongs to the class's instance i.
  int line = 0;
};

struct PropertyChanges {
  std::string host, item, property;  // Names
  std::vector<LineChange> lines;     // changed, then added, then removed
};

struct TreeChanges {
  std::vector<std::string> hostsAdded;    // in the new tree's order
  std::vector<std::string> hostsRemoved;  // in the old tree's order
  // In the new tree's order, then what only the old tree has.
  std::vector<PropertyChanges> properties;
  long long linesAdded = 0, linesRemoved = 0, linesChanged = 0;
};

TreeChanges CompareTrees(const TContainer& before, const TContainer& after);

// Marks `tree` against `before` as a survey marks what it found against the survey before (a
// saved store keeps no marks): the LastValues of each property of `tree` become the lines, with
// their change hashes, of its match in `before` (matched as CompareTrees matches), or none
// where nothing matches, so that those lines count as added. LineMark then gives the marks.
void MarkAgainst(TContainer& tree, const TContainer& before);

// The changes as text: the hosts added and removed, one block per property with its value
// lines between quotes (quotes, backslashes and control characters escaped), and a summary.
std::string ChangesText(const TreeChanges& changes);
// The changes as CSV, in the dialect of the report's CSV (a BOM, ";" between fields, CR LF,
// the same quoting): change, host, class, property, old, new, instance (from 1; empty for a
// host added or removed), below a header line in Russian.
std::string ChangesCsv(const TreeChanges& changes);

}  // namespace tallix
