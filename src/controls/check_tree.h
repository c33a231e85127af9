#pragma once
// The view of a tree that the check-box rules work on. The native tree view and the plain
// in-memory tree of the tests both implement it, so the rules are written once.
#include "model/state_pictures.h"

namespace tallix {

// An opaque node handle; nullptr is "no node".
using CheckNode = void*;

// State indexes: see model/state_pictures.h (1 to 5 have a meaning for the rules; 0 and
// below show no picture and are left alone by every rule; 6 and above are markers).

class CheckTree {
 public:
  virtual ~CheckTree() = default;
  virtual int StateIndex(CheckNode node) const = 0;
  virtual void SetStateIndex(CheckNode node, int state) = 0;
  virtual CheckNode Parent(CheckNode node) const = 0;  // nullptr for a top-level node
  // The first child of `node`; with nullptr, the first top-level node.
  virtual CheckNode FirstChild(CheckNode node) const = 0;
  virtual CheckNode NextSibling(CheckNode node) const = 0;
};

}  // namespace tallix
