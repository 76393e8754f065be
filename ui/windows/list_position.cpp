/*
 * Works out where a list window's cursor and top line go, by arithmetic alone. The cursor's line
 * is TopLine plus its row, and the moves change one or both. Page and one-line scrolls park the
 * cursor on an edge row, let the single-line moves scroll the list, then put the row back.
 * LineCount and the grid must be current before a call. Some moves store their result as the old
 * position; the single-line, column and walking moves leave that to the caller.
 */
#include "ui/windows/list_position.h"

#include <algorithm>

namespace melotax::ui {

namespace {
constexpr int kScrollRange = 1000;

// Lines that lie beyond the window when the list is longer than it.
std::uint32_t LinesBelowWindow(std::uint32_t lineCount, ListGrid grid) {
  // A negative row count is taken as 0; the unsigned cast would turn it into a huge one.
  const auto rows = static_cast<std::uint32_t>(std::max(grid.rows, 0));
  return lineCount > rows ? lineCount - rows : 0;
}
}  // namespace

void ListPosition::MoveCursorDown(ListGrid grid) {
  if (static_cast<std::int64_t>(TopLine) + ListCursorRow + 1 >= LineCount) return;
  if (ListCursorRow >= grid.rows - 1)
    ++TopLine;
  else
    ++ListCursorRow;
}

bool ListPosition::MoveCursorUp(ListGrid grid) {
  if (ListCursorRow > grid.headerRows) {
    --ListCursorRow;
    return false;
  }
  if (TopLine == 0) return false;
  --TopLine;
  return TopLine == 0;
}

bool ListPosition::MovePageDown(ListGrid grid) {
  if (ListCursorRow == 0 && grid.headerRows) ListCursorRow = grid.headerRows;
  const std::int32_t row = ListCursorRow;
  ListCursorRow = grid.rows - 1;
  // With 10 rows and 1 header row the top line advances by up to 9. Near the end MoveCursorDown
  // does nothing, so the last line never rises above the bottom row.
  for (int i = grid.headerRows; i < grid.rows; ++i) MoveCursorDown(grid);
  ListCursorRow = row;
  TakeCurrentAsOld();
  return false;
}

bool ListPosition::MovePageUp(ListGrid grid) {
  if (ListCursorRow == 0 && grid.headerRows) ListCursorRow = grid.headerRows;
  const std::int32_t row = ListCursorRow;
  ListCursorRow = 0;
  bool reachedTop = false;
  for (int i = grid.headerRows; i < grid.rows; ++i) reachedTop = MoveCursorUp(grid) || reachedTop;
  ListCursorRow = row;
  TakeCurrentAsOld();
  return reachedTop;
}

bool ListPosition::ScrollOneLine(bool up, ListGrid grid) {
  const std::int32_t row = ListCursorRow;
  const std::uint32_t top = TopLine;
  ListCursorRow = up ? grid.headerRows : grid.rows - 1;
  if (up)
    MoveCursorUp(grid);
  else
    MoveCursorDown(grid);
  ListCursorRow = row;
  if (TopLine == top) return false;
  ListCursorRow += up ? 1 : -1;
  return true;
}

void ListPosition::WalkCursorTo(int row, ListGrid grid) {
  row = std::min(row, grid.rows - 1);
  if (row < grid.headerRows) return;
  while (ListCursorRow < row) {
    const std::int32_t before = ListCursorRow;
    MoveCursorDown(grid);
    // A row that did not change means the list has ended above the clicked row; without this test
    // the loop would not end.
    if (ListCursorRow == before) break;
  }
  while (ListCursorRow > row) {
    const std::int32_t before = ListCursorRow;
    MoveCursorUp(grid);
    if (ListCursorRow == before) break;
  }
}

void ListPosition::MoveColumnRight(ListGrid grid) {
  if (ColumnCount == 0) return;
  if (ListCursorColumn + 1 < ColumnCount) {
    ++ListCursorColumn;
    return;
  }
  const std::uint32_t line = CursorLine();
  MoveCursorDown(grid);
  // On the last line the cursor cannot go down, so it stays on its last column stop.
  if (CursorLine() != line) ListCursorColumn = 0;
}

void ListPosition::MoveColumnLeft(ListGrid grid) {
  if (ColumnCount == 0) return;
  if (ListCursorColumn > 0) {
    --ListCursorColumn;
    return;
  }
  const std::uint32_t line = CursorLine();
  MoveCursorUp(grid);
  if (CursorLine() != line) ListCursorColumn = static_cast<std::uint16_t>(ColumnCount - 1);
}

bool ListPosition::RestoreAfterChange(ListGrid grid) {
  ListCursorRow = OldListCursorRow;
  TopLine = OldTopLine;
  if (static_cast<std::int64_t>(TopLine) + ListCursorRow < LineCount) return false;
  if (LineCount == 0) {
    TopLine = 0;
    ListCursorRow = 0;
  } else {
    TopLine = LinesBelowWindow(LineCount, grid);
    ListCursorRow = static_cast<std::int32_t>(LineCount - 1 - TopLine);
  }
  return true;
}

bool ListPosition::ScrollBarWanted(ListGrid grid) const {
  return LineCount > static_cast<std::uint32_t>(std::max(grid.rows, 0)) || TopLine != 0;
}

int ListPosition::ScrollBoxPosition(ListGrid grid) const {
  const std::uint32_t below = LinesBelowWindow(LineCount, grid);
  // This also keeps the division below from dividing by zero when the list fits the window.
  if (below == 0 || TopLine >= below) return kScrollRange;
  return static_cast<int>(static_cast<std::uint64_t>(TopLine) * kScrollRange / below);
}

void ListPosition::ScrollToPosition(int position, ListGrid grid) {
  position = std::clamp(position, 0, kScrollRange);
  TopLine = static_cast<std::uint32_t>(static_cast<std::uint64_t>(LinesBelowWindow(LineCount, grid)) *
                                       static_cast<std::uint32_t>(position) / kScrollRange);
  TakeCurrentAsOld();
}

void ListPosition::FitToRows(ListGrid grid) {
  if (LineCount > static_cast<std::uint32_t>(std::max(grid.rows, 0))) {
    if (ListCursorRow > grid.rows - 1) {
      TopLine += static_cast<std::uint32_t>(ListCursorRow - (grid.rows - 1));
      ListCursorRow = grid.rows - 1;
    }
  } else {
    ListCursorRow += static_cast<std::int32_t>(TopLine);
    TopLine = 0;
  }
  TakeCurrentAsOld();
}

bool ListPosition::BringIntoView(std::uint32_t line, ListGrid grid) {
  if (line >= TopLine + static_cast<std::uint32_t>(grid.headerRows) &&
      static_cast<std::int64_t>(line) <= static_cast<std::int64_t>(TopLine) + grid.rows - 1) {
    ListCursorRow = static_cast<std::int32_t>(line - TopLine);
    return true;
  }
  const auto third = static_cast<std::uint32_t>(std::max(grid.rows, 0) / 3);
  TopLine = line > third ? line - third : 0;
  if (LineCount >= static_cast<std::uint32_t>(std::max(grid.rows, 0)))
    TopLine = std::min(TopLine, LinesBelowWindow(LineCount, grid));
  ListCursorRow = static_cast<std::int32_t>(line - TopLine);
  TakeCurrentAsOld();
  return false;
}

}  // namespace melotax::ui
