/*
 * Checks how the top line and the cursor row move together when a list changes, scrolls, pages or
 * is clicked. The tests start from At, call a move with a grid, and compare the resulting
 * position. The cursor's line is the top line plus its row, so a scroll that should keep the line
 * must change the row the other way. Without a header the last top line is the line count less the
 * rows, or 0 when the list fits: 12 lines in 10 rows give 2.
 */
#include "ui/windows/list_position.h"

#include <gtest/gtest.h>

namespace melotax::ui {
namespace {

// Old and current position start out equal, as if the list had just been shown there.
ListPosition At(std::uint32_t lineCount, std::uint32_t top, int row) {
  ListPosition p;
  p.LineCount = lineCount;
  p.TopLine = top;
  p.ListCursorRow = row;
  p.TakeCurrentAsOld();
  return p;
}

// The first number is the window's rows, the header included; the second is how many of them the
// header takes.
constexpr ListGrid kTenRows{10, 0};
constexpr ListGrid kTenRowsWithHeader{10, 1};

TEST(ListPosition, EmptyListPutsTheCursorOnRowZeroWithoutScrollBar) {
  ListPosition p = At(0, 3, 4);
  // True tells that the position had to change; here both the top line and the row fall back to 0.
  EXPECT_TRUE(p.RestoreAfterChange(kTenRows));
  EXPECT_EQ(p.ListCursorRow, 0);
  EXPECT_EQ(p.TopLine, 0u);
  EXPECT_FALSE(p.ScrollBarWanted(kTenRows));
}

TEST(ListPosition, ShortListKeepsTheCursorOnPageDownAndShowsNoScrollBar) {
  ListPosition p = At(5, 0, 2);
  EXPECT_FALSE(p.ScrollBarWanted(kTenRows));
  p.MovePageDown(kTenRows);
  EXPECT_EQ(p.ListCursorRow, 2);
  EXPECT_EQ(p.TopLine, 0u);
}

TEST(ListPosition, ListThatShrankBelowTheCursorPutsItOnTheNewLastLine) {
  ListPosition p = At(40, 25, 8);  // the cursor on line 33
  p.LineCount = 12;
  EXPECT_TRUE(p.RestoreAfterChange(kTenRows));
  EXPECT_EQ(p.TopLine, 2u);
  EXPECT_EQ(p.CursorLine(), 11u);
  p = At(40, 25, 8);
  p.LineCount = 6;  // fits the window now
  EXPECT_TRUE(p.RestoreAfterChange(kTenRows));
  EXPECT_EQ(p.TopLine, 0u);
  EXPECT_EQ(p.ListCursorRow, 5);
}

TEST(ListPosition, ListThatStillHoldsTheCursorLineKeepsRowAndTop) {
  ListPosition p = At(40, 5, 3);
  p.LineCount = 30;
  // The cursor's line is 5 + 3 = 8, still below the new count of 30, so nothing moves and the
  // result is false.
  EXPECT_FALSE(p.RestoreAfterChange(kTenRows));
  EXPECT_EQ(p.TopLine, 5u);
  EXPECT_EQ(p.ListCursorRow, 3);
}

TEST(ListPosition, UpFromTheFirstRowUnderTheHeaderScrollsAndReportsTheTop) {
  ListPosition p = At(30, 1, 1);
  // Row 1 is the first under the header, so the list scrolls instead of the cursor moving. True
  // means that this move brought the top line to 0.
  EXPECT_TRUE(p.MoveCursorUp(kTenRowsWithHeader));
  EXPECT_EQ(p.TopLine, 0u);
  EXPECT_EQ(p.ListCursorRow, 1);
  EXPECT_FALSE(p.MoveCursorUp(kTenRowsWithHeader)) << "the top already";
  EXPECT_EQ(p.ListCursorRow, 1) << "the header row is never the cursor's by moving up";
  p = At(30, 3, 4);
  // Here only the row moves, from 4 to 3, so no arrival at the top is reported.
  EXPECT_FALSE(p.MoveCursorUp(kTenRowsWithHeader));
  EXPECT_EQ(p.ListCursorRow, 3);
}

TEST(ListPosition, DownScrollsOnTheLastRowAndStopsAtTheLastLine) {
  ListPosition p = At(12, 0, 9);
  p.MoveCursorDown(kTenRows);
  EXPECT_EQ(p.TopLine, 1u);
  EXPECT_EQ(p.ListCursorRow, 9);
  p.MoveCursorDown(kTenRows);
  p.MoveCursorDown(kTenRows);
  EXPECT_EQ(p.CursorLine(), 11u);
  EXPECT_EQ(p.TopLine, 2u);
}

// One page move: the position before it, the direction and grid, and the position and result
// wanted after it.
struct PageCase {
  const char* name;
  std::uint32_t lines, top;
  int row;
  bool down;
  ListGrid grid;
  std::uint32_t wantTop;
  int wantRow;
  bool wantReachedTop;
};

class ListPages : public ::testing::TestWithParam<PageCase> {};

// A page is the rows without the header: from top 20 a page up gives 10 with no header, but 11
// with one. Paging down stops at the last page, so 15 lines in 10 rows end at top 5. A cursor on
// the header row is moved to row 1.
TEST_P(ListPages, MoveByAPageWithTheCursorOnItsRow) {
  const PageCase& c = GetParam();
  ListPosition p = At(c.lines, c.top, c.row);
  const bool reachedTop = c.down ? p.MovePageDown(c.grid) : p.MovePageUp(c.grid);
  EXPECT_EQ(p.TopLine, c.wantTop);
  EXPECT_EQ(p.ListCursorRow, c.wantRow);
  EXPECT_EQ(reachedTop, c.wantReachedTop);
  // A page move must also take the new position over as the old one.
  EXPECT_EQ(p.OldTopLine, p.TopLine);
  EXPECT_EQ(p.OldListCursorRow, p.ListCursorRow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ListPages, ::testing::Values(
    PageCase{"DownAWholePage",          100, 0,  3, true,  {10, 0}, 10, 3, false},
    PageCase{"DownToTheEnd",            15,  0,  3, true,  {10, 0}, 5,  3, false},
    PageCase{"DownFromTheHeaderRow",    100, 0,  0, true,  {10, 1}, 9,  1, false},
    PageCase{"UpAWholePage",            100, 25, 4, false, {10, 0}, 15, 4, false},
    PageCase{"UpToTheTop",              100, 4,  4, false, {10, 0}, 0,  4, true},
    PageCase{"UpAtTheTopAlready",       100, 0,  4, false, {10, 0}, 0,  4, false},
    PageCase{"UpUnderAHeader",          100, 20, 5, false, {10, 1}, 11, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ListPosition, OneLineScrollKeepsTheCursorOnItsLine) {
  ListPosition p = At(50, 10, 4);
  const std::uint32_t line = p.CursorLine();
  EXPECT_TRUE(p.ScrollOneLine(false, kTenRows));
  EXPECT_EQ(p.TopLine, 11u);
  EXPECT_EQ(p.CursorLine(), line);
  EXPECT_TRUE(p.ScrollOneLine(true, kTenRows));
  EXPECT_TRUE(p.ScrollOneLine(true, kTenRows));
  EXPECT_EQ(p.TopLine, 9u);
  EXPECT_EQ(p.CursorLine(), line);
  p = At(50, 0, 4);
  EXPECT_FALSE(p.ScrollOneLine(true, kTenRows)) << "nothing above line 0";
  p = At(10, 0, 4);
  EXPECT_FALSE(p.ScrollOneLine(false, kTenRows)) << "nothing below the last line";
}

TEST(ListPosition, ScrollBoxFollowsTheTopLine) {
  ListPosition p = At(110, 0, 0);
  EXPECT_EQ(p.ScrollBoxPosition(kTenRows), 0);
  p.TopLine = 50;
  EXPECT_EQ(p.ScrollBoxPosition(kTenRows), 500);
  p.TopLine = 100;
  EXPECT_EQ(p.ScrollBoxPosition(kTenRows), 1000);
  p.ScrollToPosition(250, kTenRows);
  EXPECT_EQ(p.TopLine, 25u);
  EXPECT_EQ(p.OldTopLine, 25u);
  p.ScrollToPosition(1000, kTenRows);
  EXPECT_EQ(p.TopLine, 100u) << "the bottom shows the last line on the last row";
  p = At(6, 0, 2);
  p.ScrollToPosition(1000, kTenRows);
  EXPECT_EQ(p.TopLine, 0u) << "a list that fits stays at its top";
}

TEST(ListPosition, ShrinkingTheWindowPullsTheTopAlongWithTheCursor) {
  ListPosition p = At(100, 20, 8);
  p.FitToRows({5, 0});
  EXPECT_EQ(p.ListCursorRow, 4);
  EXPECT_EQ(p.TopLine, 24u);
  EXPECT_EQ(p.CursorLine(), 28u);
  p = At(8, 3, 2);  // a list that now fits
  p.FitToRows(kTenRows);
  EXPECT_EQ(p.TopLine, 0u);
  EXPECT_EQ(p.CursorLine(), 5u);
}

TEST(ListPosition, FoundLineComesIntoViewAThirdFromTheTop) {
  ListPosition p = At(100, 10, 2);
  // True means the line was already in view, so only the cursor moves.
  EXPECT_TRUE(p.BringIntoView(15, kTenRows));
  EXPECT_EQ(p.ListCursorRow, 5);
  EXPECT_EQ(p.TopLine, 10u);
  EXPECT_FALSE(p.BringIntoView(60, kTenRows));
  // A line out of view goes to row 3, a third of ten rows: 60 - 3 = 57.
  EXPECT_EQ(p.TopLine, 57u);
  EXPECT_EQ(p.ListCursorRow, 3);
  EXPECT_FALSE(p.BringIntoView(98, kTenRows));
  EXPECT_EQ(p.TopLine, 90u) << "not beyond the last page";
  EXPECT_EQ(p.ListCursorRow, 8);
  EXPECT_FALSE(p.BringIntoView(2, kTenRows));
  EXPECT_EQ(p.TopLine, 0u);
  p = At(100, 10, 2);
  EXPECT_FALSE(p.BringIntoView(10, kTenRowsWithHeader)) << "the header row hides line 10";
}

TEST(ListPosition, ColumnCursorWrapsToTheNeighbourLines) {
  ListPosition p = At(3, 0, 0);
  // With four column stops, 3 is the last; stepping right from it goes to stop 0 of the next line,
  // and stepping left goes back again.
  p.ColumnCount = 4;
  p.ListCursorColumn = 3;
  p.MoveColumnRight(kTenRows);
  EXPECT_EQ(p.ListCursorRow, 1);
  EXPECT_EQ(p.ListCursorColumn, 0);
  p.MoveColumnLeft(kTenRows);
  EXPECT_EQ(p.ListCursorRow, 0);
  EXPECT_EQ(p.ListCursorColumn, 3);
  p.ListCursorColumn = 0;
  p.MoveColumnLeft(kTenRows);
  EXPECT_EQ(p.ListCursorColumn, 0) << "the start of the list";
  p.ListCursorRow = 2;
  p.ListCursorColumn = 3;
  p.MoveColumnRight(kTenRows);
  EXPECT_EQ(p.ListCursorColumn, 3) << "the end of the list";
  EXPECT_EQ(p.ListCursorRow, 2);
  // ColumnCount is left as the constructor sets it.
  ListPosition none = At(3, 0, 1);
  none.MoveColumnRight(kTenRows);
  EXPECT_EQ(none.ListCursorRow, 1) << "no column stops: nothing moves";
}

TEST(ListPosition, ClickWalksTheCursorToTheRowButNotPastTheList) {
  ListPosition p = At(4, 0, 0);
  // Row 7 lies past the four lines, so the walk ends on row 3, the last line.
  p.WalkCursorTo(7, kTenRows);
  EXPECT_EQ(p.ListCursorRow, 3);
  p.WalkCursorTo(1, kTenRows);
  EXPECT_EQ(p.ListCursorRow, 1);
  ListPosition header = At(20, 0, 3);
  header.WalkCursorTo(0, kTenRowsWithHeader);
  EXPECT_EQ(header.ListCursorRow, 3) << "a click on the header row moves nothing";
}

}  // namespace
}  // namespace melotax::ui
