#pragma once
// Where a list window stands in its list: which line each row shows, the
// cursor's row and column stop, and the moves over them. Portable, so that
// it is tested natively; the list window adds the painting and the keys.
#include <cstdint>

namespace melotax::ui {

// The grid the moves work in: visible rows, and rows at the top that do not
// scroll (they show the list's header whatever the top line is).
struct ListGrid {
  int rows = 1;
  int headerRows = 0;
};

class ListPosition {
 public:
  // First element shown (the inspect window's display range; 0 elsewhere).
  std::uint32_t LineBase = 0;
  // Lines of the list, header lines included.
  std::uint32_t LineCount = 0;
  // Row r shows line TopLine + r (header rows show the header).
  std::uint32_t TopLine = 0;
  std::uint32_t OldTopLine = 0;
  // Column stop of the column cursor; ColumnCount 0 means none.
  std::uint16_t ListCursorColumn = 0;
  // Window row of the cursor line. Signed: a one-line scroll may carry the
  // cursor's line past an edge of the window, where it is not painted.
  std::int32_t ListCursorRow = 0;
  std::int32_t OldListCursorRow = 0;
  // First column stop shown when a line is wider than the window.
  std::uint16_t ColumnScroll = 0;
  std::uint16_t ColumnCount = 0;
  // Row + 1 where the cursor line was last painted; 0 none.
  std::uint16_t CursorPaintRow = 0;

  std::uint32_t CursorLine() const { return TopLine + static_cast<std::uint32_t>(ListCursorRow); }
  // The old position takes the current one (after a repaint of the cursor).
  void TakeCurrentAsOld() {
    OldTopLine = TopLine;
    OldListCursorRow = ListCursorRow;
  }

  // One line down: the cursor moves a row, or on the last row the list
  // scrolls. Nothing at the last line.
  void MoveCursorDown(ListGrid grid);
  // One line up: below the header the cursor moves a row, on the first row
  // under it the list scrolls. True exactly when this made the top line 0.
  bool MoveCursorUp(ListGrid grid);
  // A page with the cursor parked on the last (first) row; the cursor keeps
  // its row and the old position takes the new one. True when some line-up
  // made the top line 0.
  bool MovePageDown(ListGrid grid);
  bool MovePageUp(ListGrid grid);
  // A one-line scroll of the content (scroll-bar arrows, a selection dragged
  // past an edge): the cursor stays on its line. True when it scrolled.
  bool ScrollOneLine(bool up, ListGrid grid);
  // The cursor walks row by row to a clicked row; it stops at the list's end.
  void WalkCursorTo(int row, ListGrid grid);
  // Right: the next column stop, past the last one stop 0 of the next line;
  // Left the other way. Nothing without column stops.
  void MoveColumnRight(ListGrid grid);
  void MoveColumnLeft(ListGrid grid);

  // The position after the list changed: the old position comes back, and a
  // list that shrank below the cursor puts the cursor on its last line. True
  // when it shrank that way (the scroll bar must be looked at again).
  bool RestoreAfterChange(ListGrid grid);
  // The scroll bar is shown while some line lies out of view.
  bool ScrollBarWanted(ListGrid grid) const;
  // The scroll box, 0 to 1000.
  int ScrollBoxPosition(ListGrid grid) const;
  // The top line a scroll-bar position asks for (0 to 1000); the top and
  // bottom codes ask for 0 and 1000.
  void ScrollToPosition(int position, ListGrid grid);
  // The grid changed size: the cursor keeps its line (a cursor below the new
  // last row pulls the top along), and a list that fits shows from line 0.
  void FitToRows(ListGrid grid);
  // A found line (0-based) comes into view with the cursor on it. True when
  // it was in view already and only the cursor moved.
  bool BringIntoView(std::uint32_t line, ListGrid grid);
};

}  // namespace melotax::ui
