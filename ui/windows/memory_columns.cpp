/*
 * Turns unit numbers of a dump line into text columns and back, and an address into a line number.
 * ForLine fixes the layout, and the member functions then work from its fields without changing
 * them. TextColumn, HiddenColumns and ShownPart must agree on when the middle blank counts, or the
 * cursor would be painted beside its unit.
 */
#include "ui/windows/memory_columns.h"

#include <algorithm>
#include <limits>

namespace melotax::ui {

namespace {
constexpr int kMaxAsciiUnits = 128;
constexpr int kMaxIntegerUnits = 32;
}  // namespace

MemoryColumns MemoryColumns::ForLine(int letterIndex, int units, int columnWidth) {
  MemoryColumns c;
  c.columnWidth = columnWidth;
  c.unitsPerLine = std::max(units, 1);
  if (letterIndex == kUnitAscii) {
    c.unitGap = 0;
    c.middleUnit = kNoMiddleUnit;
  } else {
    // The dump line puts one more blank in the middle of an even count.
    c.middleUnit = units % 2 == 0 ? units / 2 : kNoMiddleUnit;
  }
  return c;
}

// The middle blank counts only while its unit is still right of the scroll position. With 16 bytes
// a line, unit 9 stands at 9 * 3 + 11 + 1 = 39 unscrolled, and at 1 * 3 + 11 = 14 when scrolled to
// unit 8.
int MemoryColumns::TextColumn(int unit, int scroll) const {
  int column = (unit - scroll) * Pitch() + addressWidth;
  if (middleUnit <= unit && middleUnit > scroll) ++column;
  return column;
}

int MemoryColumns::VisibleUnits(int columns) const {
  return std::clamp((columns - addressWidth - 1) / std::max(Pitch(), 1), 1, unitsPerLine);
}

int MemoryColumns::ScrollFor(int cursorUnit, int scroll, int visibleUnits) const {
  const int step = std::max(visibleUnits / 3, 1);
  while (cursorUnit >= scroll + visibleUnits) scroll += step;
  while (cursorUnit < scroll) scroll = step >= scroll ? 0 : scroll - step;
  return scroll;
}

int MemoryColumns::UnitAtColumn(int column, int scroll) const {
  column = std::max(column, addressWidth);
  return std::min((column - addressWidth) / std::max(Pitch(), 1) + scroll, unitsPerLine - 1);
}

// The gap is added so that a match starting on the blank before a unit belongs to that unit:
// column 13 gives (13 - 11 + 1) / 3 = 1.
int MemoryColumns::UnitOfMatch(int column) const {
  if (column < addressWidth) return 0;
  return std::min((column - addressWidth + unitGap) / std::max(Pitch(), 1), unitsPerLine - 1);
}

int MemoryColumns::HiddenColumns(int scroll) const {
  if (scroll == 0) return 0;
  return scroll * Pitch() + (middleUnit <= scroll ? 1 : 0);
}

std::string MemoryColumns::ShownPart(const std::string& line, int scroll) const {
  if (scroll == 0) return line;
  const auto from = static_cast<std::size_t>(HiddenColumns(scroll) + addressWidth);
  std::string shown = line.substr(0, std::min<std::size_t>(line.size(), static_cast<std::size_t>(addressWidth)));
  if (from < line.size()) shown += line.substr(from);
  return shown;
}

int UnitLimit(int letterIndex) {
  switch (letterIndex) {
    case kUnitAscii:
      return kMaxAsciiUnits;
    case kUnitByte:
    case kUnitWord:
    case kUnitDoubleWord:
      return kMaxIntegerUnits;
    default:
      return 1;  // floats: one to a line
  }
}

AddressPlacement PlaceAddress(std::uint32_t rangeStart, std::uint32_t rangeEnd, std::uint32_t address,
                              std::uint32_t bytesPerLine, int rows) {
  AddressPlacement p;
  const std::uint32_t b = std::max<std::uint32_t>(bytesPerLine, 1);
  const std::uint32_t offset = address - rangeStart;
  p.base = rangeStart + offset % b;
  // Counted in 64 bits, since the full 32-bit range in one-byte lines has 2^32 of them, one more
  // than lineCount can hold.
  const std::uint64_t lines = static_cast<std::uint64_t>(rangeEnd - rangeStart) / b + 1;
  p.lineCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(lines, std::numeric_limits<std::uint32_t>::max()));
  p.topLine = offset / b;
  const std::uint32_t lastTop =
      p.lineCount > static_cast<std::uint32_t>(std::max(rows, 0)) ? p.lineCount - static_cast<std::uint32_t>(rows) : 0;
  if (p.topLine > lastTop) {
    p.cursorRow = static_cast<int>(p.topLine - lastTop);
    p.topLine = lastTop;
  }
  return p;
}

}  // namespace melotax::ui
