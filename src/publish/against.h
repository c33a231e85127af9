#pragma once
// Marks against an older store: a saved store keeps no marks (every line reads unchanged
// after loading), so `publish --against OLD` gives each value the lines OLD had as the
// lines before the survey.
#include "model/tallix.h"

namespace tallix::publish {

// Hosts are matched by name, classes within a host and properties within a class by name
// too; the k-th of several equal names matches the k-th in OLD. A value OLD lacks has all
// its lines added.
void MarkAgainst(TTallix& root, const TTallix& old);

}  // namespace tallix::publish
