#pragma once
// The column arithmetic of the memory window: where each unit of a dump line
// stands, how many fit the window, how the line scrolls sideways by whole
// units, and where an address puts the window's lines. Portable, so that it
// is tested natively.
#include <cstdint>
#include <string>

namespace melotax::ui {

inline constexpr int kNoMiddleUnit = 0xFFFF;
// Letter indexes into "BWDSLTA".
enum MemoryUnit : int {
  kUnitByte = 0,
  kUnitWord,
  kUnitDoubleWord,
  kUnitShortFloat,
  kUnitLongFloat,
  kUnitExtendedFloat,
  kUnitAscii
};

struct MemoryColumns {
  int addressWidth = 11;  // text columns before the first unit
  int unitGap = 1;        // blanks between two units
  int middleUnit = 8;     // one more blank stands before this unit
  int columnWidth = 2;    // characters of one unit
  int unitsPerLine = 16;

  // The layout of a line of `units` units of `columnWidth` characters.
  static MemoryColumns ForLine(int letterIndex, int units, int columnWidth);

  int Pitch() const { return unitGap + columnWidth; }
  // Text column of a unit in a line shown from unit `scroll` on.
  int TextColumn(int unit, int scroll) const;
  // Units that fit a window of that many columns (1 to units per line).
  int VisibleUnits(int columns) const;
  // The first unit shown once the cursor unit is in view, moving by a third
  // of the visible units at a time.
  int ScrollFor(int cursorUnit, int scroll, int visibleUnits) const;
  // The unit under a text column of a line shown from `scroll` on.
  int UnitAtColumn(int column, int scroll) const;
  // The unit of a match found in the whole line (search reads whole lines).
  int UnitOfMatch(int column) const;
  // What the window shows of a whole line scrolled to `scroll`: the address
  // part, then the text from that unit on.
  std::string ShownPart(const std::string& line, int scroll) const;
  // Characters of the whole line that scrolling to `scroll` hides.
  int HiddenColumns(int scroll) const;
};

// Units per line a unit may have at most (the address dialog's count).
int UnitLimit(int letterIndex);

// Where an address puts the window in a memory-map range: the line base (so
// that the address begins a line), the lines of the range, and the top line
// and cursor row that show the address's line with the cursor on it.
struct AddressPlacement {
  std::uint32_t base = 0;
  std::uint32_t lineCount = 0;
  std::uint32_t topLine = 0;
  int cursorRow = 0;
};
AddressPlacement PlaceAddress(std::uint32_t rangeStart, std::uint32_t rangeEnd, std::uint32_t address,
                              std::uint32_t bytesPerLine, int rows);

}  // namespace melotax::ui
