#include "ui/windows/window_order.h"

#include <gtest/gtest.h>

namespace melotax::ui {
namespace {

auto all = [](int) { return true; };

TEST(WindowOrder, StepsForwardAndBackwardWithWrap) {
  EXPECT_EQ(NextUsableKind(10, false, all), 11);
  EXPECT_EQ(NextUsableKind(12, false, all), 0);
  EXPECT_EQ(NextUsableKind(0, true, all), 12);
}

TEST(WindowOrder, SkipsTheInspectKindAndUnusableWindows) {
  EXPECT_EQ(NextUsableKind(8, false, all), 10);
  EXPECT_EQ(NextUsableKind(10, true, all), 8);
  // Iconic windows (here kinds 0-2) are passed over.
  EXPECT_EQ(NextUsableKind(12, false, [](int k) { return k > 2; }), 3);
}

TEST(WindowOrder, NothingMovesFromAnInspectWindowOrWithoutCandidates) {
  EXPECT_EQ(NextUsableKind(9, false, all), -1);
  EXPECT_EQ(NextUsableKind(4, false, [](int) { return false; }), -1);
  // The active window itself is the last candidate.
  EXPECT_EQ(NextUsableKind(4, false, [](int k) { return k == 4; }), 4);
}

}  // namespace
}  // namespace melotax::ui
