/*
 * Checks the column arithmetic that lays a dump line out as a fixed address part and units that
 * scroll sideways, and the arithmetic that brings a requested address into view. ForLine builds a
 * layout from a unit kind, a unit count and a digit count; the layout then maps units to columns
 * and columns back to units for a given scroll. A hand-built byte line lets the computed columns
 * be compared with real text.
 */
#include "ui/windows/memory_columns.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace melotax::ui {
namespace {

// A byte line as the dump formatter makes it for the window: the address,
// two blanks, sixteen "%02lx " units with one more blank before unit 8.
std::string ByteLine() {
  std::string line = "80001000   ";
  for (int i = 0; i < 16; ++i) {
    // Two digits, the blank and the closing NUL fill the four bytes exactly.
    char unit[4];
    std::snprintf(unit, sizeof unit, "%02x ", i);
    line += unit;
    if (i == 7) line += ' ';
  }
  return line;
}

// The address part takes 11 columns and a byte unit three, so unit 7 begins at 11 + 7 * 3 = 32 and
// unit 8 at 35 plus the middle blank.
TEST(MemoryColumns, ByteLinesHaveTheMiddleSeparatorBeforeUnitEight) {
  const MemoryColumns c = MemoryColumns::ForLine(kUnitByte, 16, 2);
  EXPECT_EQ(c.middleUnit, 8);
  EXPECT_EQ(c.TextColumn(0, 0), 11);
  EXPECT_EQ(c.TextColumn(7, 0), 32);
  EXPECT_EQ(c.TextColumn(8, 0), 36) << "one blank more after the middle";
  const std::string line = ByteLine();
  for (int unit : {0, 7, 8, 15}) {
    char expected[4];
    std::snprintf(expected, sizeof expected, "%02x", unit);
    EXPECT_EQ(line.substr(static_cast<size_t>(c.TextColumn(unit, 0)), 2), expected) << "unit " << unit;
  }
}

TEST(MemoryColumns, AsciiAndFloatLinesHaveNoMiddleAndAsciiNoGap) {
  const MemoryColumns ascii = MemoryColumns::ForLine(kUnitAscii, 32, 1);
  EXPECT_EQ(ascii.middleUnit, kNoMiddleUnit);
  EXPECT_EQ(ascii.unitGap, 0);
  EXPECT_EQ(ascii.TextColumn(5, 0), 16);
  EXPECT_EQ(MemoryColumns::ForLine(kUnitLongFloat, 1, 23).middleUnit, kNoMiddleUnit);
}

TEST(MemoryColumns, ScrolledLineShowsTheAddressThenTheUnitsFromTheScroll) {
  const MemoryColumns c = MemoryColumns::ForLine(kUnitByte, 16, 2);
  const std::string line = ByteLine();
  EXPECT_EQ(c.ShownPart(line, 0), line);
  EXPECT_EQ(c.ShownPart(line, 3).substr(0, 17), "80001000   03 04 ");
  EXPECT_EQ(c.ShownPart(line, 9).substr(0, 17), "80001000   09 0a ") << "past the middle blank";
  EXPECT_EQ(c.TextColumn(9, 3), 11 + 6 * 3 + 1) << "the middle blank lies between";
  EXPECT_EQ(c.TextColumn(10, 9), 14) << "the middle blank is off to the left";
}

TEST(MemoryColumns, CursorPastTheVisibleUnitsScrollsByAThird) {
  const MemoryColumns c = MemoryColumns::ForLine(kUnitByte, 16, 2);
  const int visible = c.VisibleUnits(40);
  EXPECT_EQ(visible, 9);
  EXPECT_EQ(c.ScrollFor(8, 0, visible), 0);
  EXPECT_EQ(c.ScrollFor(9, 0, visible), 3);
  // The scroll grows by thirds of the nine visible units until the unit shows: at 6 the last one
  // is unit 14, so unit 15 needs 9.
  EXPECT_EQ(c.ScrollFor(15, 3, visible), 9);
  EXPECT_EQ(c.ScrollFor(1, 9, visible), 0);
  EXPECT_EQ(c.VisibleUnits(400), 16) << "never more than a line holds";
  EXPECT_EQ(c.VisibleUnits(5), 1) << "at least one";
}

TEST(MemoryColumns, ClicksAndMatchesFindTheirUnit) {
  const MemoryColumns c = MemoryColumns::ForLine(kUnitDoubleWord, 4, 8);
  EXPECT_EQ(c.UnitAtColumn(0, 0), 0) << "the address part counts as the first unit";
  // Eight digits and a blank make nine columns a unit, so unit 1 begins at 11 + 9 = 20; with two
  // units scrolled off the same column is unit 3.
  EXPECT_EQ(c.UnitAtColumn(20, 0), 1);
  EXPECT_EQ(c.UnitAtColumn(20, 2), 3);
  EXPECT_EQ(c.UnitAtColumn(60, 2), 3) << "not past the line";
  EXPECT_EQ(c.UnitOfMatch(5), 0);
  EXPECT_EQ(c.UnitOfMatch(29), 2);
}

TEST(MemoryColumns, UnitLimitsOfTheAddressDialog) {
  EXPECT_EQ(UnitLimit(kUnitByte), 32);
  EXPECT_EQ(UnitLimit(kUnitDoubleWord), 32);
  EXPECT_EQ(UnitLimit(kUnitAscii), 128);
  EXPECT_EQ(UnitLimit(kUnitLongFloat), 1);
  EXPECT_EQ(UnitLimit(kUnitShortFloat), 1);
}

TEST(MemoryColumns, AnAddressBeginsALineAndComesIntoView) {
  // Range start a multiple of 16, 16 bytes a line: start + 0x23 gives the
  // base start + 3, and the address begins line 2.
  AddressPlacement p = PlaceAddress(0x80000000, 0x8003FFFF, 0x80000023, 16, 20);
  EXPECT_EQ(p.base, 0x80000003u);
  EXPECT_EQ(p.topLine, 2u);
  EXPECT_EQ(p.cursorRow, 0);
  EXPECT_EQ(p.lineCount, 0x4000u);
  // Near the end of the range the top stops at the last page.
  p = PlaceAddress(0x80000000, 0x8003FFFF, 0x8003FFF0, 16, 20);
  EXPECT_EQ(p.topLine, 0x4000u - 20);
  EXPECT_EQ(p.cursorRow, 19);
  // The whole 32-bit space, one byte a line.
  p = PlaceAddress(0, 0xFFFFFFFF, 0xFFFFFFFF, 1, 10);
  // The space has 0x100000000 such lines, one more than 32 bits can express, and the count
  // expected is the largest 32-bit value.
  EXPECT_EQ(p.lineCount, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace melotax::ui
