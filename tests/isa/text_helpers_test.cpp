/*
 * Pins down how register names become numbers and how hexadecimal digits are written and read. The
 * register lookup accepts a name at the start of a longer text, so the character after the name
 * decides whether it counts.
 */
#include <gtest/gtest.h>

#include "isa/hex_text.h"
#include "isa/register_alias.h"

namespace melotax {
namespace {

TEST(RegisterAlias, FollowsTheAbiNumbering) {
  // clang-format off
  const std::pair<const char*, unsigned> names[] = {
      {"v0", 2},  {"v1", 3},  {"a0", 4},  {"a3", 7},  {"t0", 8},  {"t7", 15}, {"s0", 16}, {"s7", 23},
      {"t8", 24}, {"t9", 25}, {"k0", 26}, {"k1", 27}, {"gp", 28}, {"sp", 29}, {"fp", 30}, {"ra", 31},
      {"SP", 29}, {"Ra", 31}, {"t9,", 25}, {"sp)", 29}};
  // clang-format on
  for (const auto& [name, number] : names) EXPECT_EQ(LookupRegisterAlias(name), number) << name;
}

// A letter, digit, underscore or apostrophe right after a name makes it a longer symbol, whereas
// the comma of "t9," above ends it.
TEST(RegisterAlias, RefusesOtherNamesAndLongerSymbols) {
  for (const char* text : {"zero", "s8", "at", "x0", "spx", "sp_", "sp1", "ra'", "s", ""}) {
    EXPECT_EQ(LookupRegisterAlias(text), kNoRegisterAlias) << text;
  }
}

TEST(HexText, FormatsAndReadsDigits) {
  std::string out;
  FormatHexShort(out, 0);
  out += ' ';
  FormatHexShort(out, 0x1A);
  out += ' ';
  FormatHexShort(out, 0xFFFFFFFF);
  EXPECT_EQ(out, "0 1A FFFFFFFF");
  // Room for four digits and the terminating null.
  char text[5];
  FormatHex16(text, 0x0A3F);
  EXPECT_STREQ(text, "0A3F");
  EXPECT_EQ(HexCharValue('7'), 7);
  EXPECT_EQ(HexCharValue('b'), 11);
  EXPECT_EQ(HexCharValue('F'), 15);
  EXPECT_EQ(HexCharValue('g'), -1);
  EXPECT_EQ(HexDigitChar(12), 'C');
}

}  // namespace
}  // namespace melotax
