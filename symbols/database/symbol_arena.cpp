/*
 * Cuts memory from the newest arena by moving a fill mark, with returned pages reused first; Reset
 * drops arenas and page stack together, so pointers given out before it are dead.
 */
#include "symbols/database/symbol_arena.h"

#include <algorithm>
#include <cstring>

namespace melotax {

unsigned SymbolArenaLimitFromOption(uint32_t optionValue) {
  // Widening first keeps the product from overflowing. 10000 gives 640000 / 64000 = 10, and
  // results below 4 become 4.
  uint64_t limit = uint64_t(optionValue) * 64 / 64000;
  return unsigned(std::clamp<uint64_t>(limit, 4, SymbolArena::kMaxArenas));
}

SymbolArena::SymbolArena(unsigned limit) : limit_(limit) {}

std::byte* SymbolArena::Alloc(size_t bytes) {
  bytes = (bytes + 7) & ~size_t(7);  // keeps every record page aligned
  if (bytes > kArenaBytes) return nullptr;
  if (arenas_.empty() || used_ + bytes > kArenaBytes) {
    if (arenas_.size() > limit_ || arenas_.size() >= kMaxArenas) return nullptr;
    arenas_.push_back(std::make_unique<std::byte[]>(kArenaBytes));
    // used_ counts only in the newest arena, so the unused tail of the one before is given up.
    used_ = 0;
  }
  std::byte* result = arenas_.back().get() + used_;
  used_ += bytes;
  return result;
}

std::byte* SymbolArena::AllocPage() {
  if (!freePages_.empty()) {
    std::byte* page = freePages_.back();
    freePages_.pop_back();
    return page;
  }
  return Alloc(kPageBytes);
}

std::byte* SymbolArena::AllocZeroedPage() {
  std::byte* page = AllocPage();
  // A page off the free stack still holds its old contents.
  if (page) std::memset(page, 0, kPageBytes);
  return page;
}

std::byte* SymbolArena::AllocLinePage() { return Alloc(kLinePageBytes); }

void SymbolArena::FreePage(std::byte* page) {
  if (page && freePages_.size() < kFreePageSlots) freePages_.push_back(page);
}

void SymbolArena::Reset() {
  arenas_.clear();
  freePages_.clear();
  used_ = 0;
}

}  // namespace melotax
