// Scroll-box positions of both panes and the way back from a dragged box.
#include "kernel/screen/scroll_positions.h"

#include <gtest/gtest.h>

namespace melotax {
namespace {

TEST(ScrollPositionsTest, CommandPane) {
  // The position is (view - rows) * 1000 / (count - rows): 21 of 30 lines gives 11 * 1000 / 20 =
  // 550. Views above the first page and texts that fit the pane give 0.
  const struct {
    std::int32_t view, count;
    int rows;
    std::uint32_t position;
  } cases[] = {
      {21, 30, 10, 550}, {30, 30, 10, 1000}, {9, 30, 10, 0}, {10, 30, 10, 0}, {5, 5, 10, 0}, {10, 10, 10, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommandThumbPosition(c.view, c.count, c.rows), c.position) << c.view << '/' << c.count;
  // The way back is no exact inverse: it takes a share of all lines, 500 * 30 / 1000 = 15, but at
  // least rows - 1.
  EXPECT_EQ(CommandViewLineForThumb(500, 30, 10), 15);
  EXPECT_EQ(CommandViewLineForThumb(0, 30, 10), 9);
  EXPECT_EQ(CommandViewLineForThumb(1000, 30, 10), 30);
}

TEST(ScrollPositionsTest, SourceView) {
  EXPECT_EQ(SourceThumbPosition(1, 100, 10), 0u);
  EXPECT_EQ(SourceThumbPosition(46, 100, 10), 500u);
  EXPECT_EQ(SourceThumbPosition(0, 100, 10), 0u);
  EXPECT_EQ(SourceThumbPosition(90, 100, 10), 1000u);  // the end of the file is shown
  // A file that fits entirely counts as shown to its end, unlike in the command pane.
  EXPECT_EQ(SourceThumbPosition(1, 5, 10), 1000u);
  EXPECT_EQ(SourceLineForThumb(500, 100), 50u);
  EXPECT_EQ(SourceLineForThumb(1, 100), 1u);
}

// Small ranges multiply before dividing, since 0x10000 / 1000 first would lose precision; large
// ones divide first. Addresses are aligned to 4 and capped at 0x30 below the last one.
TEST(ScrollPositionsTest, DisassemblyView) {
  EXPECT_EQ(DisasmThumbPosition(0x80000000, 0x80000000, 0x10000), 0u);
  EXPECT_EQ(DisasmThumbPosition(0x80008000, 0x80000000, 0x10000), 500u);
  EXPECT_EQ(DisasmThumbPosition(0x80200000, 0x80000000, 0x400000), 0x200000u / (0x400000u / 1000));
  EXPECT_EQ(DisasmAddressForThumb(500, 0x80000000, 0x10000, 0x8000FFFF), 0x80008000u);
  EXPECT_EQ(DisasmAddressForThumb(1000, 0x80000000, 0x10000, 0x8000FFFF), 0x8000FFFFu - 0x30);
  EXPECT_EQ(DisasmAddressForThumb(333, 0x80000000, 0x10000, 0x8000FFFF) % 4, 0u);
  // A whole 32-bit range does not overflow.
  EXPECT_EQ(DisasmAddressForThumb(1000, 0, 0xFFFFFFFF, 0xFFFFFFFE), (0xFFFFFFFFu / 1000 * 1000) & ~3u);
}

}  // namespace
}  // namespace melotax
