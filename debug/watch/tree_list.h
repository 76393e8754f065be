// The lines of the watch and locals windows: root lines, and under each
// expanded node the lines its value opens into, level by level. Which nodes
// are expanded is kept by the node's expression (within its root), so an
// expansion survives the rebuild after every stop and the values changing.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "symbols/eval/value_record.h"

namespace melotax {

// Node flags.
enum : std::uint8_t {
  kNodeExpanded = 0x01,
  kNodeToggleRequested = 0x02,
  kNodeRefused = 0x04,
  kNodeExpandable = 0x80,
};

inline constexpr int kTreeLineLimit = 159;
inline constexpr int kMaxExpansionDepth = 15;

struct TreeNode {
  std::uint8_t depth = 1;  // 1 for a root line, + 1 per level
  std::uint8_t flags = 0;
  std::string expression;
  std::string key;  // the expansion key: the root's number and the expression
  std::string line;
};

class TreeList {
 public:
  // Starts a build: the lines go, the expansions stay.
  void Begin() { nodes_.clear(); }
  bool Full() const { return nodes_.size() >= static_cast<std::size_t>(kTreeLineLimit); }
  // A root line for root number `root`; with a value that opens, its mark
  // ('+' closed, '-' open) goes to markColumn and, when open, its lines
  // follow. An invalid root (no value) has neither.
  void AddRoot(int root, std::string line, std::size_t markColumn, const std::string& expression,
               const std::optional<ValueRecord>& value);
  // A line without a node of its own (a message in place of the list).
  void AddText(std::string line);

  int Count() const { return static_cast<int>(nodes_.size()); }
  const TreeNode* Node(int n) const;
  std::string Line(int n) const;
  // Set false: the node's flags. Set true: opens or closes a node that can
  // open and was not refused; 1 when it did.
  int NodeFlags(int n, bool set);

  const std::set<std::string>& Expanded() const { return expanded_; }
  void SetExpanded(std::set<std::string> expanded) { expanded_ = std::move(expanded); }
  void ForgetExpansions() { expanded_.clear(); }

 private:
  // The lines a node's value opens into (the node passed by value: adding
  // lines moves the nodes).
  void AddChildren(TreeNode parent, const ValueRecord& value, int root);

  std::vector<TreeNode> nodes_;
  std::set<std::string> expanded_;
};

}  // namespace melotax
