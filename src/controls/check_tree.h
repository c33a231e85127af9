#pragma once
// The view of a tree that the check-box rules work on. The native tree view and the plain
// in-memory tree of the tests both implement it, so the rules are written once.
namespace tallix {

// An opaque node handle; nullptr is "no node".
using CheckNode = void*;

// State indexes with a meaning for the rules. 0 and below show no picture and are left
// alone by every rule; 6 and above are markers with no behaviour.
enum CheckState : int {
  kNoState = 0,
  kUnchecked = 1,
  kChecked = 2,
  kPartlyChecked = 3,
  kRadioOff = 4,
  kRadioOn = 5,
};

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
