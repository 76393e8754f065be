// The range of the memory map that holds an address, as the memory window
// and the code windows ask for it.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "access/target_memory.h"

namespace melotax {
namespace {

// Looks up addresses in the global memory map and checks the bounds of the range returned, or that
// there is none. The fixture empties the map before and after each test, because an empty map has
// a meaning of its own: one range over the whole space.
class MemoryRange : public ::testing::Test {
 protected:
  void SetUp() override {
    TargetMemoryMap.Reset();
    MemoryErrorCode = 0;
  }
  void TearDown() override { TargetMemoryMap.Reset(); }
};

// The ASSERT leaves this helper when there is no range, before the optional is dereferenced.
void ExpectRange(const std::optional<MapRange>& range, std::uint32_t start, std::uint32_t end) {
  ASSERT_TRUE(range);
  EXPECT_EQ(range->start, start);
  EXPECT_EQ(range->end, end);
}

TEST_F(MemoryRange, AnEmptyMapIsTheWholeSpace) {
  ExpectRange(FindMemoryRange(0), 0, 0xFFFFFFFF);
  ExpectRange(FindMemoryRange(0x80001234), 0, 0xFFFFFFFF);
  ExpectRange(FindMemoryRange(kFirstMapRange), 0, 0xFFFFFFFF);
}

TEST_F(MemoryRange, AFullMapFindsEveryRangeAndNothingBetween) {
  // Ranges are not added in address order: the ninth, i = 8, starts at 0x00800000, after i = 7 at
  // 0x70700000. None overlap.
  for (std::uint32_t i = 0; i < MemoryMap::kMaxRanges; ++i)
    ASSERT_TRUE(TargetMemoryMap.Add(0x10000000 * (i % 8) + 0x100000 * i, 0x10000000 * (i % 8) + 0x100000 * i + 0xFFF));
  // This range is clear of the others, so the count is what refuses it.
  ASSERT_FALSE(TargetMemoryMap.Add(0xF0000000, 0xF0000FFF)) << "twenty ranges at most";
  for (std::uint32_t i = 0; i < MemoryMap::kMaxRanges; ++i) {
    const std::uint32_t start = 0x10000000 * (i % 8) + 0x100000 * i;
    ExpectRange(FindMemoryRange(start), start, start + 0xFFF);
    // The end is inclusive: start + 0xFFF still belongs to the range, and start + 0x1000 does not.
    ExpectRange(FindMemoryRange(start + 0xFFF), start, start + 0xFFF);
    EXPECT_FALSE(FindMemoryRange(start + 0x1000)) << std::hex << start;
  }
  EXPECT_EQ(MemoryErrorCode, 0) << "asking leaves no memory error";
  ExpectRange(FindMemoryRange(kFirstMapRange), 0, 0xFFF);  // the first range, whatever it holds
}

}  // namespace
}  // namespace melotax
