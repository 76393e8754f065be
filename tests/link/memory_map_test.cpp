// The memory map's range look-up.
#include "link/memory_map.h"

#include <gtest/gtest.h>

using namespace melotax;

namespace {

TEST(MemoryMap, EmptyMapHoldsEverything) {
  MemoryMap map;
  EXPECT_EQ(map.Find(0), 1u);
  EXPECT_EQ(map.Find(0xFFFFFFFF), 1u);
}

TEST(MemoryMap, FirstRangeHoldingTheAddressGivesItsNumber) {
  MemoryMap map;
  ASSERT_TRUE(map.Add(0x80000000, 0x807FFFFF));
  ASSERT_TRUE(map.Add(0xA0000000, 0xA07FFFFF));
  ASSERT_TRUE(map.Add(0x80400000, 0x80FFFFFF));  // overlaps the first
  // The nth range added gives 2n - 1, so these three answer 1, 3 and 5, and 0 means no range.
  // 0x807FFFFF lies in the first and the third, and the first wins; 0x80800000 is just past the
  // first and gives 5.
  const struct {
    uint32_t address;
    uint32_t found;
  } cases[] = {{0x80000000, 1}, {0x807FFFFF, 1}, {0x80800000, 5}, {0xA0000010, 3},
               {0x7FFFFFFF, 0}, {0xA0800000, 0}, {0, 0},          {0xFFFFFFFF, 0}};
  for (const auto& c : cases) EXPECT_EQ(map.Find(c.address), c.found) << std::hex << c.address;
}

TEST(MemoryMap, RefusesReversedRangesAndATwentyFirst) {
  MemoryMap map;
  EXPECT_FALSE(map.Add(2, 1));
  // The twenty ranges end at 19 * 16 + 15 = 0x13F, so 0x1000 is outside them until Reset() empties
  // the map.
  for (uint32_t i = 0; i < 20; ++i) EXPECT_TRUE(map.Add(i * 16, i * 16 + 15));
  EXPECT_FALSE(map.Add(0x1000, 0x1FFF));
  EXPECT_EQ(map.count(), 20);
  EXPECT_FALSE(map.Holds(0x1000));
  map.Reset();
  EXPECT_EQ(map.count(), 0);
  EXPECT_TRUE(map.Holds(0x1000));
}

}  // namespace
