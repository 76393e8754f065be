/*
 * Maps a reader's type numbers to type-table indexes through zero-filled arena pages, which are
 * kept for the next Cover and freed with the map.
 */
#include "symbols/readers/reader_type_map.h"

#include <cstring>

#include "symbols/readers/load_result.h"

namespace melotax {

ReaderTypeMap::~ReaderTypeMap() {
  for (uint32_t* page : pages_) arena_->FreePage(reinterpret_cast<std::byte*>(page));
}

bool ReaderTypeMap::Cover(uint32_t count) {
  // A count of 8192 takes 8192 / 8192 + 1 = 2 pages, so the slot numbered count is covered too.
  uint32_t needed = count / kSlotsPerPage + 1;
  if (needed > kMaxPages) return false;
  while (pages_.size() < needed) {
    std::byte* page = arena_->AllocPage();
    if (!page) return false;
    pages_.push_back(reinterpret_cast<uint32_t*>(page));
  }
  for (uint32_t i = 0; i < needed; ++i) std::memset(pages_[i], 0, kSlotsPerPage * sizeof(uint32_t));
  used_ = needed;
  return true;
}

uint32_t* ReaderTypeMap::Slot(uint32_t n) {
  if (n / kSlotsPerPage >= used_) return nullptr;
  return &pages_[n / kSlotsPerPage][n % kSlotsPerPage];
}

TypeIndex ReaderTypeMap::IndexFor(uint32_t n, TypeTable& types) {
  uint32_t* slot = Slot(n);
  if (!slot) return kNoType;
  // 0 marks an empty slot, so a repeated number gets the index reserved first.
  if (*slot == 0) {
    *slot = types.ReserveIndex();
    if (*slot == 0) FailFull(LoadDetail::NoRoomTypes);
  }
  return *slot;
}

}  // namespace melotax
