// Tile's own layout (a main column and a near-square grid) and the
// proportional re-layout's arithmetic.
#include "ui/frame/window_layout.h"

#include <map>

#include <gtest/gtest.h>

#include "kernel/task/window_kinds.h"

namespace melotax::ui {
namespace {

std::map<int, LayoutRect> Tiled(const std::vector<int>& kinds, int width, int height) {
  std::map<int, LayoutRect> rects;
  for (const TiledWindow& t : TileLayout(kinds, width, height)) rects[t.kind] = t.rect;
  EXPECT_EQ(rects.size(), kinds.size());
  return rects;
}

TEST(WindowLayout, TwelveWindowsMakeAHalfWidthMainColumnAndTwoGridColumns) {
  std::map<int, LayoutRect> r = Tiled({11, 12, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 900, 600);
  // The main column: the code window a third of the height, the rest sharing.
  EXPECT_EQ(r[kCodeKind], (LayoutRect{0, 0, 450, 200}));
  EXPECT_EQ(r[kCode1Kind], (LayoutRect{0, 200, 450, 300}));
  EXPECT_EQ(r[kCommandKind], (LayoutRect{0, 300, 450, 400}));
  EXPECT_EQ(r[kWatchKind], (LayoutRect{0, 400, 450, 500}));
  EXPECT_EQ(r[kMemoryKind], (LayoutRect{0, 500, 450, 600}));
  // Three windows: the register and stack windows share a double-height cell.
  EXPECT_EQ(r[kRegisterKind], (LayoutRect{450, 0, 562, 400}));
  EXPECT_EQ(r[kStackKind], (LayoutRect{562, 0, 675, 400}));
  EXPECT_EQ(r[kLocalKind], (LayoutRect{450, 400, 675, 600}));
  // The last column takes the four left and the rest of the width.
  EXPECT_EQ(r[kBacktraceKind], (LayoutRect{675, 0, 900, 150}));
  EXPECT_EQ(r[kBreakKind], (LayoutRect{675, 150, 900, 300}));
  EXPECT_EQ(r[kMemoKind], (LayoutRect{675, 300, 900, 450}));
  EXPECT_EQ(r[kHistoryKind], (LayoutRect{675, 450, 900, 600}));
}

TEST(WindowLayout, FiveMainWindowsAndTwoOthersMakeTwoColumns) {
  std::map<int, LayoutRect> r = Tiled({11, 12, 10, 0, 1, 3, 7}, 900, 600);
  // Two thirds of the width, less 15.
  EXPECT_EQ(r[kCodeKind], (LayoutRect{0, 0, 585, 200}));
  EXPECT_EQ(r[kMemoryKind], (LayoutRect{0, 500, 585, 600}));
  EXPECT_EQ(r[kStackKind], (LayoutRect{585, 0, 900, 300}));
  EXPECT_EQ(r[kMemoKind], (LayoutRect{585, 300, 900, 600}));
}

TEST(WindowLayout, FourGridWindowsWithoutAMainColumnMakeTwoByTwo) {
  std::map<int, LayoutRect> r = Tiled({3, 4, 5, 6}, 800, 600);
  EXPECT_EQ(r[kStackKind], (LayoutRect{0, 0, 400, 300}));
  EXPECT_EQ(r[kLocalKind], (LayoutRect{0, 300, 400, 600}));
  EXPECT_EQ(r[kBacktraceKind], (LayoutRect{400, 0, 800, 300}));
  EXPECT_EQ(r[kBreakKind], (LayoutRect{400, 300, 800, 600}));
}

TEST(WindowLayout, TheWindowsOfThisBuildTileIntoTwoColumns) {
  std::map<int, LayoutRect> r = Tiled({11, 12, 10, 7}, 900, 600);
  EXPECT_EQ(r[kCodeKind], (LayoutRect{0, 0, 585, 300}));
  EXPECT_EQ(r[kCode1Kind], (LayoutRect{0, 300, 585, 450}));
  EXPECT_EQ(r[kCommandKind], (LayoutRect{0, 450, 585, 600}));
  EXPECT_EQ(r[kMemoKind], (LayoutRect{585, 0, 900, 600}));
  EXPECT_TRUE(TileLayout({}, 900, 600).empty());
}

TEST(WindowLayout, RectanglesScaleWithTheClientRoundingToTheNearest) {
  LayoutScale scale = ScaleFor({0, 0, 800, 600}, 1200, 300);
  EXPECT_EQ(scale.x, 15000);
  EXPECT_EQ(scale.y, 5000);
  EXPECT_EQ(ScaleRect({10, 11, 101, 203}, scale), (LayoutRect{15, 6, 152, 102}));
  // The same size changes nothing; an unrecorded size scales by one.
  EXPECT_EQ(ScaleRect({7, 9, 333, 444}, ScaleFor({0, 0, 800, 600}, 800, 600)), (LayoutRect{7, 9, 333, 444}));
  LayoutScale none = ScaleFor({}, 640, 480);
  EXPECT_EQ(none.x, 10000);
  EXPECT_EQ(none.y, 10000);
}

}  // namespace
}  // namespace melotax::ui
