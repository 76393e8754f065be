/*
 * Flattens a forest of expandable values into a bounded vector of lines, rebuilt from scratch each
 * time while the set of open keys persists. AddRoot appends a root and, if its key is in the set,
 * AddChildren appends the lines below it recursively, so the vector is in display order. NodeFlags
 * changes the set and the node's flag but adds or removes no lines; the caller has to build again
 * to see the effect.
 */
#include "debug/watch/tree_list.h"

#include "debug/watch/value_lines.h"

namespace melotax {

namespace {

// Root 2 with expression "p->next" gives "2:p->next"; the number keeps equal expressions under
// different roots apart.
std::string KeyOf(int root, const std::string& expression) { return std::to_string(root) + ":" + expression; }

void PutMark(std::string& line, std::size_t column, bool open) {
  // A line that ends before the mark column is padded with blanks, so the write stays inside the
  // string.
  if (line.size() <= column) line.resize(column + 1, ' ');
  line[column] = open ? '-' : '+';
}

}  // namespace

void TreeList::AddRoot(int root, std::string line, std::size_t markColumn, const std::string& expression,
                       const std::optional<ValueRecord>& value) {
  if (Full()) return;
  TreeNode node;
  node.depth = 1;
  node.expression = expression;
  node.key = KeyOf(root, expression);
  // Closed or unopenable roots skip AddChildren altogether, so their contents are not evaluated.
  const bool opens = value && IsExpandable(*value, expression);
  const bool open = opens && expanded_.contains(node.key);
  if (opens) {
    node.flags = static_cast<std::uint8_t>(kNodeExpandable | (open ? kNodeExpanded : 0));
    PutMark(line, markColumn, open);
  }
  node.line = std::move(line);
  // The root goes in before its children, so it stays listed even if evaluating a child fails.
  nodes_.push_back(node);
  if (open) AddChildren(node, *value, root);
}

void TreeList::AddText(std::string line) {
  if (Full()) return;
  TreeNode node;
  node.line = std::move(line);
  nodes_.push_back(std::move(node));
}

void TreeList::AddChildren(TreeNode parent, const ValueRecord& value, int root) {
  const std::uint32_t count = ChildCount(value);
  const std::uint8_t depth = static_cast<std::uint8_t>(parent.depth + 1);
  // Depth 2 is indented by 4 blanks and depth 3 by 6. The mark takes the last indentation blank,
  // column 3 or 5.
  const std::string indent(4 + 2 * (depth - 2), ' ');
  for (std::uint32_t n = 0; n < count && !Full(); ++n) {
    std::optional<ChildLine> child = ChildOf(parent.expression, value, n);
    if (!child) break;
    TreeNode node;
    node.depth = depth;
    node.expression = child->expression;
    node.key = KeyOf(root, child->expression);
    std::string line = indent + child->text;
    // The depth limit ends the recursion on self-referencing data: a line at depth 15 gets no mark
    // and cannot open.
    const bool opens = child->expandable && depth < kMaxExpansionDepth;
    const bool open = opens && expanded_.contains(node.key);
    if (opens) {
      node.flags = static_cast<std::uint8_t>(kNodeExpandable | (open ? kNodeExpanded : 0));
      PutMark(line, indent.size() - 1, open);
    }
    node.line = std::move(line);
    nodes_.push_back(node);
    if (open) AddChildren(std::move(node), child->value, root);
  }
}

const TreeNode* TreeList::Node(int n) const {
  return n >= 0 && n < Count() ? &nodes_[static_cast<std::size_t>(n)] : nullptr;
}

std::string TreeList::Line(int n) const {
  const TreeNode* node = Node(n);
  return node ? node->line : std::string();
}

int TreeList::NodeFlags(int n, bool set) {
  TreeNode* node = n >= 0 && n < Count() ? &nodes_[static_cast<std::size_t>(n)] : nullptr;
  if (node == nullptr) return 0;
  if (!set) return node->flags;
  // A refusal blocks only opening; a node that is already open can still be closed.
  const bool refused = (node->flags & kNodeRefused) && !(node->flags & kNodeExpanded);
  if (!(node->flags & kNodeExpandable) || refused) return 0;
  if (node->flags & kNodeExpanded) {
    // Closing a node closes what was open below it too.
    const std::string prefix = node->key;
    // Closing "0:a" also removes "0:a.b", so reopening the node shows its members closed.
    std::erase_if(expanded_, [&](const std::string& key) {
      return key == prefix || (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0);
    });
  } else {
    expanded_.insert(node->key);
  }
  node->flags ^= kNodeExpanded;
  return 1;
}

}  // namespace melotax
