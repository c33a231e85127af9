#pragma once
// The view of a tree that the check-box rules work on. The native tree view and the plain
// in-memory tree of the tests both implement it, so the rules are written once.
namespace tallix {

// The states the rules know, by their picture in the state image list. 0 and below show no
// picture and are left alone by every rule; 6 and above are the owner's markers.
namespace check {
inline constexpr int kNoState = 0;
inline constexpr int kUnchecked = 1;
inline constexpr int kChecked = 2;
inline constexpr int kPartlyChecked = 3;
inline constexpr int kRadioOff = 4;
inline constexpr int kRadioOn = 5;
}  // namespace check

// An opaque node handle; nullptr is "no node".
using CheckNode = void*;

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
