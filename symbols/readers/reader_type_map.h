// The map from a debug reader's own type numbers (for DWARF 2: an entry's
// offset within its compilation unit) to type-table indexes, so that a
// forward reference reserves the index its type is stored under later.
#pragma once

#include <cstdint>
#include <vector>

#include "symbols/database/symbol_arena.h"
#include "symbols/database/type_table.h"

namespace melotax {

class ReaderTypeMap {
 public:
  static constexpr uint32_t kSlotsPerPage = 8192;
  static constexpr uint32_t kMaxPages = 512;

  explicit ReaderTypeMap(SymbolArena& arena) : arena_(&arena) {}
  ~ReaderTypeMap();
  ReaderTypeMap(const ReaderTypeMap&) = delete;
  ReaderTypeMap& operator=(const ReaderTypeMap&) = delete;

  // Makes the map cover slots 0 to count - 1, all empty; false when no page is left.
  bool Cover(uint32_t count);
  // The slot of type number n, or null beyond the covered pages.
  uint32_t* Slot(uint32_t n);
  // The slot's index, reserving the next derived type index when it has none yet.
  // 0 when the slot does not exist; throws when the type table is full.
  TypeIndex IndexFor(uint32_t n, TypeTable& types);

 private:
  SymbolArena* arena_;
  std::vector<uint32_t*> pages_;
  uint32_t used_ = 0;  // pages of the current cover
};

}  // namespace melotax
