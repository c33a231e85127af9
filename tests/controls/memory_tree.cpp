#include "memory_tree.h"

#include <cctype>
#include <functional>
#include <stdexcept>

namespace tallix::testing {
namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<NotationNode> List(bool nested) {
    std::vector<NotationNode> nodes;
    for (;;) {
      SkipSpaces();
      if (pos_ == text_.size() || text_[pos_] == ']') break;
      nodes.push_back(Node());
    }
    if (nested != (pos_ < text_.size())) throw std::invalid_argument("unbalanced brackets");
    return nodes;
  }

 private:
  NotationNode Node() {
    NotationNode node;
    while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
      node.name += text_[pos_++];
    }
    const size_t start = pos_;
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (node.name.empty() || pos_ == start) throw std::invalid_argument("expected name and state");
    node.state = std::stoi(std::string(text_.substr(start, pos_ - start)));
    if (pos_ < text_.size() && text_[pos_] == '[') {
      ++pos_;
      node.children = List(true);
      ++pos_;  // ']'
    }
    return node;
  }

  void SkipSpaces() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

void Build(const std::vector<NotationNode>& from, MemoryNode* parent,
           std::vector<std::unique_ptr<MemoryNode>>& into) {
  for (const NotationNode& n : from) {
    auto node = std::make_unique<MemoryNode>();
    node->name = n.name;
    node->state = n.state;
    node->parent = parent;
    Build(n.children, node.get(), node->children);
    if (!into.empty()) into.back()->next = node.get();
    into.push_back(std::move(node));
  }
}

std::vector<NotationNode> ToNotation(const std::vector<std::unique_ptr<MemoryNode>>& nodes) {
  std::vector<NotationNode> out;
  for (const auto& n : nodes) out.push_back({n->name, n->state, ToNotation(n->children)});
  return out;
}

}  // namespace

std::vector<NotationNode> ParseNotation(std::string_view notation) {
  return Parser(notation).List(false);
}

std::string RenderNotation(const std::vector<NotationNode>& nodes) {
  std::string out;
  for (const NotationNode& n : nodes) {
    if (!out.empty()) out += ' ';
    out += n.name + std::to_string(n.state);
    if (!n.children.empty()) out += '[' + RenderNotation(n.children) + ']';
  }
  return out;
}

std::string NativeStates(std::string_view notation) {
  std::vector<NotationNode> nodes = ParseNotation(notation);
  std::function<void(std::vector<NotationNode>&)> clamp = [&](std::vector<NotationNode>& list) {
    for (NotationNode& n : list) {
      if (n.state < 0) n.state = 0;
      clamp(n.children);
    }
  };
  clamp(nodes);
  return RenderNotation(nodes);
}

MemoryTree::MemoryTree(std::string_view notation) {
  Build(ParseNotation(notation), nullptr, roots_);
}

CheckNode MemoryTree::FirstChild(CheckNode node) const {
  const auto& list = node ? At(node).children : roots_;
  return list.empty() ? nullptr : list.front().get();
}

MemoryNode* MemoryTree::Find(std::string_view name) const {
  std::function<MemoryNode*(const std::vector<std::unique_ptr<MemoryNode>>&)> find =
      [&](const auto& list) -> MemoryNode* {
    for (const auto& n : list) {
      if (n->name == name) return n.get();
      if (MemoryNode* found = find(n->children)) return found;
    }
    return nullptr;
  };
  return find(roots_);
}

std::string MemoryTree::Render() const { return RenderNotation(ToNotation(roots_)); }

}  // namespace tallix::testing
