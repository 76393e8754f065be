/*
 * Collects one unit's scopes as a tree and writes them to the database in one pass when the unit
 * ends. OpenUnit plants the root, OpenBlock and CloseBlock move a stack of open nodes, and
 * variables land in whatever node Innermost finds. Finish flattens the tree through Emit, then
 * attaches the unit's code ranges, so it must also be called after the last unit.
 */
#include "symbols/readers/scope_tree.h"

#include <algorithm>

#include "symbols/readers/load_result.h"

namespace melotax {

void WidenCodeRange(SymbolSettings& s, uint32_t low, uint32_t high) {
  if (high <= low) return;
  // Start and length both 0 mean that no range has been set yet.
  if (s.codeRangeStart == 0 && s.codeRangeLength == 0) {
    s.codeRangeStart = low;
    s.codeRangeLength = high - low;
    return;
  }
  // The end is taken before the start moves, in 64 bits because start plus length may pass 32.
  // Start 0x100 with length 0x50, widened by [0x80, 0x120), keeps end 0x150 and becomes start
  // 0x80, length 0xD0.
  uint64_t end = std::max<uint64_t>(uint64_t(s.codeRangeStart) + s.codeRangeLength, high);
  s.codeRangeStart = std::min(s.codeRangeStart, low);
  s.codeRangeLength = uint32_t(std::min<uint64_t>(end - s.codeRangeStart, 0xFFFFFFFF));
}

NameHandle ScopeTree::Name(std::string_view name) {
  if (name.empty()) return 0;
  NameHandle handle = PoolAddName(db_.pool, name);
  if (!handle) FailFull(LoadDetail::NoRoomNames);
  return handle;
}

void ScopeTree::OpenUnit(std::string_view name, uint32_t low, uint32_t length) {
  Finish();
  root_ = std::make_unique<Node>();
  unitHasRange_ = length != 0;
  root_->record = {kUnitScope, unitHasRange_ ? low : 0, kNoType, length, 0, Name(name), 0};
  if (unitHasRange_) WidenCodeRange(db_.settings, low, low + length);
}

ScopeTree::Node* ScopeTree::Innermost() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (*it) return *it;
  return root_.get();
}

void ScopeTree::OpenBlock(std::string_view name, uint32_t low, uint32_t length, bool recorded) {
  if (!root_ || !recorded) {
    // The null entry keeps the stack in step, so the matching CloseBlock pops this block and not
    // its parent.
    open_.push_back(nullptr);
    return;
  }
  auto node = std::make_unique<Node>();
  node->record = {kBlockScope, low, kNoType, length, 0, Name(name), 0};
  // Looked up before the push, or the node would be found as its own parent.
  Node* parent = Innermost();
  open_.push_back(node.get());
  parent->children.push_back(std::move(node));
}

ScopeRecord* ScopeTree::InnermostBlock() { return !open_.empty() && open_.back() ? &open_.back()->record : nullptr; }

void ScopeTree::CloseBlock(bool dropIfEmpty) {
  if (open_.empty()) return;
  Node* node = open_.back();
  open_.pop_back();
  if (!node || !dropIfEmpty || !node->variables.empty() || !node->children.empty()) return;
  Node* parent = Innermost();
  // Only the newest child can be the block just closed, and removing it may leave the parent empty
  // and droppable in turn.
  if (parent && !parent->children.empty() && parent->children.back().get() == node) parent->children.pop_back();
}

void ScopeTree::AddVariable(const ScopeRecord& record, std::vector<LocationPiece> pieces) {
  if (Node* node = Innermost()) node->variables.push_back({record, std::move(pieces)});
}

void ScopeTree::AddStatic(const ScopeRecord& record) {
  if (root_) root_->variables.push_back({record, {}});
}

void ScopeTree::AddCodeRange(uint32_t low, uint32_t high) {
  if (high <= low) return;
  if (root_ && !unitHasRange_) unitRanges_.emplace_back(low, high);
  WidenCodeRange(db_.settings, low, high);
}

void ScopeTree::Emit(const Node& node) {
  if (db_.scopes.AddRecord(node.record) != 0) FailFull(LoadDetail::NoRoomScopes);
  for (const Variable& v : node.variables) {
    if (db_.scopes.AddRecord(v.record) != 0) FailFull(LoadDetail::NoRoomScopes);
    // Count() - 1 is the variable just added, so no other record may come between.
    db_.scopes.AttachLocationPieces(db_.scopes.Count() - 1, v.pieces);
  }
  for (const auto& child : node.children) Emit(*child);
  if (node.record.kind == kBlockScope && db_.scopes.AddRecord({kBlockEnd, 0, kNoType, 0, 0, 0, 0}) != 0)
    FailFull(LoadDetail::NoRoomScopes);
}

void ScopeTree::Finish() {
  if (!root_) return;
  // Moving the root out first leaves no unit open even when writing fails.
  std::unique_ptr<Node> root = std::move(root_);
  open_.clear();
  // The count before Emit is the index the unit's own record gets.
  uint32_t unitIndex = db_.scopes.Count();
  Emit(*root);
  for (const auto& [low, high] : unitRanges_)
    if (db_.scopes.AddRange(unitIndex, low, high) != 0) FailFull(LoadDetail::NoRoomScopeRanges);
  unitRanges_.clear();
}

}  // namespace melotax
