#include "kernel/screen/block_cursor.h"

#include "kernel/screen/text_screen.h"

namespace melotax {

BlockCursorMark BlockCursor;

namespace {

// The cell and, for a double-byte character, its second cell.
template <typename Change>
void ForCharacterCells(int column, int row, Change change) {
  change(column);
  if (IsLeadByteClass(GetCellChar(column, row)) && column + 1 < kScreenColumnsMax) change(column + 1);
  MarkRectDirty(column, row, column + 2 <= kScreenColumnsMax ? column + 2 : column + 1, row + 1);
}

}  // namespace

void ShowBlockCursor(int column, int row) {
  const bool sameCell = BlockCursor.row == row && BlockCursor.column == column;
  if (!sameCell) HideBlockCursor();
  // A cell written again since it was marked shows its own colours again.
  const bool swap = (GetCellAttr(column, row) & 0x0F) != 0;
  if (swap) {
    ForCharacterCells(column, row, [row](int cell) {
      SetCellAttr(cell, row, static_cast<std::uint8_t>(GetCellAttr(cell, row) << 4));
    });
  }
  BlockCursor = {static_cast<std::uint16_t>(column), static_cast<std::uint16_t>(row),
                 swap || (sameCell && BlockCursor.swapped)};
}

void HideBlockCursor() {
  if (BlockCursor.row == kNoBlockCursor) return;
  const int column = BlockCursor.column, row = BlockCursor.row;
  // A cell shown without a swap (no foreground) keeps its attribute: shifting
  // it back would turn a bar such as 0x60 into another colour.
  if (BlockCursor.swapped && GetCellAttr(column, row) >= 0x10) {
    ForCharacterCells(column, row, [row](int cell) {
      SetCellAttr(cell, row, static_cast<std::uint8_t>(GetCellAttr(cell, row) >> 4));
    });
  }
  BlockCursor = {};
}

}  // namespace melotax
