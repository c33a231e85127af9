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
#include <unordered_map>
#include <vector>

#include "base/byte_sink.h"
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

// CompareTrees with the new tree given a part at a time, as a store read a host at a time
// gives it: the roots' children given to Add, in order, make the new tree's hosts.
class TreeComparison {
 public:
  // `before` stays as it is until Finish.
  explicit TreeComparison(const TContainer& before);
  // The hosts among the children of `part`, as the next hosts of the new tree; nothing of
  // `part` is kept.
  void Add(const TContainer& part);
  // What was found: the hosts of `before` that no part matched are removed.
  TreeChanges Finish();

 private:
  struct OldHost {
    const THost* host;
    bool matched;
  };
  void CompareHosts(const THost& oldHost, const THost& newHost);

  std::vector<OldHost> oldHosts_;
  std::unordered_map<std::string, std::vector<size_t>> byName_;  // indices into oldHosts_
  std::unordered_map<std::string, size_t> seen_;                  // new hosts of each name so far
  TreeChanges out_;
};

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
// The same two, written to `sink` as they are made (and finished).
void WriteChangesText(const TreeChanges& changes, ByteSink& sink);
void WriteChangesCsv(const TreeChanges& changes, ByteSink& sink);

}  // namespace tallix
