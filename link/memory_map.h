// The target's memory map: the address ranges that the configuration file's
// MAP lines declare. Every memory access of the debugger is tested against it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace melotax {

struct MapRange {
  uint32_t start = 0;
  uint32_t end = 0;  // inclusive
};

class MemoryMap {
 public:
  static constexpr int kMaxRanges = 20;

  MemoryMap() { Reset(); }

  // No ranges: the whole 32-bit space counts as mapped.
  void Reset();
  // Appends a range; false (and nothing stored) when start > end or the table is full.
  bool Add(uint32_t start, uint32_t end);

  // 2i + 1 for the first range i holding the address (1 while the map is empty), else 0.
  uint32_t Find(uint32_t address) const;
  bool Holds(uint32_t address) const { return Find(address) != 0; }

  int count() const { return count_; }
  // Range i; range 0 of an empty map is the whole space.
  const MapRange& range(int i) const { return ranges_[static_cast<std::size_t>(i)]; }

 private:
  std::array<MapRange, kMaxRanges> ranges_{};
  int count_ = 0;
};

}  // namespace melotax
