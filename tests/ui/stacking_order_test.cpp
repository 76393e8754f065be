#include "ui/frame/stacking_order.h"

#include <gtest/gtest.h>

namespace melotax::ui {
namespace {

using Z = std::array<std::uint8_t, kStackedWindows>;
using Slots = std::array<int, kStackedWindows>;

TEST(StackingOrder, DistinctZOrdersFillTheirOwnSlots) {
  Z z{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  Slots slots = AssignStackingSlots(z);
  EXPECT_EQ(slots, (Slots{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(z, (Z{12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(StackingOrder, ClashGoesToFirstFreeSlotAndTakesItsZOrder) {
  // Windows 0 and 1 both saved with z-order 3: the lower keeps slot 2, the
  // other takes slot 3, which pushes the window saved there on to slot 4.
  Z z{3, 3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
  Slots slots = AssignStackingSlots(z);
  EXPECT_EQ(slots[2], 0);
  EXPECT_EQ(slots[3], 1);
  EXPECT_EQ(z[1], 4);
  EXPECT_EQ(slots[4], 4);
  EXPECT_EQ(z[4], 5);
}

TEST(StackingOrder, MissingZOrderCopiesTheFirstWindowsAndAboveTwelveIsTwelve) {
  Z z{5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 40};
  Slots slots = AssignStackingSlots(z);
  EXPECT_EQ(slots[4], 0);  // window 0 keeps z-order 5
  EXPECT_EQ(slots[5], 1);  // the copied 5 clashed and took the next free slot
  EXPECT_EQ(z[1], 6);
  EXPECT_EQ(slots[11], 11);  // 40 became 12
}

TEST(StackingOrder, NoZOrdersAtAllStillPlacesEveryWindow) {
  Z z{};
  Slots slots = AssignStackingSlots(z);
  for (int s = 0; s < kStackedWindows; ++s) EXPECT_EQ(slots[s], s);
  EXPECT_EQ(z[11], 12);
}

}  // namespace
}  // namespace melotax::ui
