#pragma once
// The arithmetic of the inspect window: the element range it shows and the
// size and place it opens with. Portable, so that it is tested natively.
#include <cstdint>

namespace melotax::ui {

// The elements shown: line n (from 1) is element lineBase + n - 1; line 0 is
// the header.
struct InspectRange {
  std::uint32_t lineBase = 0;
  std::uint32_t lineCount = 1;
  std::uint32_t topLine = 0;
};

// A range typed by the user: first and end (end = last + 1) show exactly
// those elements; a single number (end = first) widens the range shown so
// that it holds that element and a window's worth after it, with the element
// on the first row under the header.
InspectRange ApplyIndexRange(const InspectRange& current, std::int32_t first, std::int32_t end, int rows);

// The window's size in cells when it opens: two thirds of the MDI client's
// width (at most 80 cells), as many rows as lines (at most 20).
struct InspectCells {
  int columns = 1;
  int rows = 1;
};
InspectCells InspectOpeningCells(int clientWidth, int cellWidth, std::uint32_t lineCount);

// A window placed at (x, y) stays inside the client: nothing negative, and
// one that would cross the right or bottom edge moves back to touch it.
struct InspectPlace {
  int x = 0;
  int y = 0;
};
InspectPlace KeepInsideClient(int x, int y, int width, int height, int clientWidth, int clientHeight);

}  // namespace melotax::ui
