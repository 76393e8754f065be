/*
 * Keeps a fixed table of inclusive address ranges and searches it in insertion order, so an
 * address in overlapping ranges belongs to the one added first.
 */
#include "link/memory_map.h"

namespace melotax {

void MemoryMap::Reset() {
  ranges_.fill(MapRange{});
  ranges_[0] = {0, 0xFFFFFFFFu};
  count_ = 0;
}

bool MemoryMap::Add(uint32_t start, uint32_t end) {
  if (start > end || count_ == kMaxRanges) return false;
  ranges_[static_cast<std::size_t>(count_++)] = {start, end};
  return true;
}

uint32_t MemoryMap::Find(uint32_t address) const {
  if (count_ == 0) return 1;
  for (int i = 0; i < count_; ++i) {
    const MapRange& r = ranges_[static_cast<std::size_t>(i)];
    // Range 0 gives 1 and range 2 gives 5, so a hit is never 0.
    if (r.start <= address && address <= r.end) return static_cast<uint32_t>(2 * i + 1);
  }
  return 0;
}

}  // namespace melotax
