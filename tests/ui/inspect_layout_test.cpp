#include "ui/windows/inspect_layout.h"

#include <gtest/gtest.h>

namespace melotax::ui {
namespace {

TEST(InspectLayout, ARangeShowsExactlyItsElementsFromTheTop) {
  const InspectRange r = ApplyIndexRange({0, 101, 30}, 10, 20, 10);  // "10,19"
  EXPECT_EQ(r.lineBase, 10u);
  EXPECT_EQ(r.lineCount, 11u) << "ten elements and the header";
  EXPECT_EQ(r.topLine, 0u);
}

TEST(InspectLayout, ASingleNumberWidensTheRangeWithItsElementFirst) {
  // Range "50" on a list of elements 10 to 19 in a 10-row window: elements
  // 10 to 58, with element 50 on the first row under the header.
  const InspectRange r = ApplyIndexRange({10, 11, 0}, 50, 50, 10);
  EXPECT_EQ(r.lineBase, 10u);
  EXPECT_EQ(r.lineCount, 58u - 10u + 2u);
  EXPECT_EQ(r.topLine, 40u);
  EXPECT_EQ(r.lineBase + (r.topLine + 1) - 1, 50u) << "row 1 shows line top + 1, element base + line - 1";
  // A number below the range moves its start down.
  const InspectRange below = ApplyIndexRange({10, 11, 0}, 4, 4, 10);
  EXPECT_EQ(below.lineBase, 4u);
  EXPECT_EQ(below.lineCount, 19u - 4u + 2u);
  EXPECT_EQ(below.topLine, 0u);
}

TEST(InspectLayout, TheWindowOpensTwoThirdsWideAndAsHighAsItsLines) {
  EXPECT_EQ(InspectOpeningCells(1200, 8, 1).columns, 80) << "at most 80 cells";
  EXPECT_EQ(InspectOpeningCells(600, 8, 1).columns, 75 * 2 / 3 + 1);
  EXPECT_EQ(InspectOpeningCells(600, 8, 1).rows, 1) << "a scalar: one row";
  EXPECT_EQ(InspectOpeningCells(600, 8, 101).rows, 20) << "an array of 100: 20 rows";
  EXPECT_EQ(InspectOpeningCells(600, 8, 6).rows, 6);
}

TEST(InspectLayout, TheWindowStaysInsideTheClient) {
  InspectPlace p = KeepInsideClient(-5, -7, 100, 50, 400, 300);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  p = KeepInsideClient(350, 280, 100, 50, 400, 300);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 250);
  p = KeepInsideClient(20, 30, 100, 50, 400, 300);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 30);
}

}  // namespace
}  // namespace melotax::ui
