#pragma once
// A plain in-memory tree for the check rules, written and read in a small notation:
//   "h1[a2 b-1] r4"  = node h with state 1 and children a (2) and b (-1), then node r (4).
// Names are letters; states are integers, possibly negative.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/check_tree.h"

namespace tallix::testing {

struct MemoryNode {
  std::string name;
  int state = -1;
  MemoryNode* parent = nullptr;
  MemoryNode* next = nullptr;
  std::vector<std::unique_ptr<MemoryNode>> children;
};

class MemoryTree : public CheckTree {
 public:
  explicit MemoryTree(std::string_view notation);

  int StateIndex(CheckNode node) const override { return At(node).state; }
  void SetStateIndex(CheckNode node, int state) override { At(node).state = state; }
  CheckNode Parent(CheckNode node) const override { return At(node).parent; }
  CheckNode FirstChild(CheckNode node) const override;
  CheckNode NextSibling(CheckNode node) const override { return At(node).next; }

  MemoryNode* Find(std::string_view name) const;  // nullptr when missing
  std::string Render() const;

 private:
  static MemoryNode& At(CheckNode node) { return *static_cast<MemoryNode*>(node); }

  std::vector<std::unique_ptr<MemoryNode>> roots_;
};

// The parsed form of a notation: a node's name, state and children.
struct NotationNode {
  std::string name;
  int state = -1;
  std::vector<NotationNode> children;
};
// Throws std::invalid_argument on a malformed notation.
std::vector<NotationNode> ParseNotation(std::string_view notation);
std::string RenderNotation(const std::vector<NotationNode>& nodes);
// The notation as the native control stores it: no picture is always 0.
std::string NativeStates(std::string_view notation);

}  // namespace tallix::testing
