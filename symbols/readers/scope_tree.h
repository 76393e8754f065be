// The scope records of one compilation unit, collected while a reader walks
// the unit and written out when it ends, in the order the look-ups need: the
// unit, its statics, then each block with its variables before its inner
// blocks, and a block-end record after them.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "symbols/database/symbol_db.h"

namespace melotax {

// Widens the program's code range to take in [low, high).
void WidenCodeRange(SymbolSettings& settings, uint32_t low, uint32_t high);

class ScopeTree {
 public:
  explicit ScopeTree(SymbolDb& db) : db_(db) {}
  ScopeTree(const ScopeTree&) = delete;
  ScopeTree& operator=(const ScopeTree&) = delete;

  // Writes out the unit before and starts a new one. A unit without a
  // range of its own (length 0) takes in the code ranges of its blocks.
  void OpenUnit(std::string_view name, uint32_t low, uint32_t length);
  bool HasUnit() const { return root_ != nullptr; }
  // The unit's own range; length 0 when it has none.
  uint32_t UnitLow() const { return root_ ? root_->record.value : 0; }
  uint32_t UnitLength() const { return root_ ? root_->record.rangeLength : 0; }

  // Opens a block inside the innermost open one. An unrecorded block (nested
  // too deep) only counts: what it holds goes to the innermost recorded block.
  void OpenBlock(std::string_view name, uint32_t low, uint32_t length, bool recorded = true);
  // The record of the innermost open block; none when no block is open or
  // the innermost one is not recorded.
  ScopeRecord* InnermostBlock();
  // Closes the innermost open block; with dropIfEmpty a block that received
  // nothing is left out.
  void CloseBlock(bool dropIfEmpty = false);
  size_t OpenBlocks() const { return open_.size(); }

  // A variable of the innermost open block, or of the unit outside blocks;
  // pieces give its place over parts of its code when that changes.
  void AddVariable(const ScopeRecord& record, std::vector<LocationPiece> pieces = {});
  // A static of the unit, whatever block is open.
  void AddStatic(const ScopeRecord& record);
  // A code range of the unit: widens a unit without a range of its own, and the program's code range.
  void AddCodeRange(uint32_t low, uint32_t high);

  // Writes out the open unit.
  void Finish();

  NameHandle Name(std::string_view name);

 private:
  struct Variable {
    ScopeRecord record{};
    std::vector<LocationPiece> pieces;  // empty: the record's location holds everywhere
  };
  struct Node {
    ScopeRecord record{};
    std::vector<Variable> variables;
    std::vector<std::unique_ptr<Node>> children;
  };
  Node* Innermost() const;
  void Emit(const Node& node);

  SymbolDb& db_;
  std::unique_ptr<Node> root_;
  std::vector<Node*> open_;  // null for an unrecorded block
  bool unitHasRange_ = false;
  std::vector<std::pair<uint32_t, uint32_t>> unitRanges_;
};

}  // namespace melotax
