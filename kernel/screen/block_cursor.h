// The block cursor of the command line: the cell under the edit cursor (when
// it does not stand at the end of the text, or while Shift is held) shown
// with foreground and background swapped.
#pragma once

#include <cstdint>

namespace melotax {

// The marked cell; row kNoBlockCursor when none.
inline constexpr std::uint16_t kNoBlockCursor = 0xFFFF;
struct BlockCursorMark {
  std::uint16_t column = 0;
  std::uint16_t row = kNoBlockCursor;
  bool swapped = false;  // the cell's colours were swapped (it had a foreground)
};
extern BlockCursorMark BlockCursor;

// Marks the cell, first giving an earlier mark at another cell its colours
// back. A cell with a foreground colour gets its attribute shifted left by
// four bits (the foreground becomes the background), both cells of a
// double-byte character.
void ShowBlockCursor(int column, int row);
// The marked cell gets back the colours that ShowBlockCursor swapped, and the
// mark is forgotten.
void HideBlockCursor();

}  // namespace melotax
