// The text helpers of the memory commands: the dump's character column, the
// floating-point texts and the bit groups of the port display.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "debug/memory/dump_chars.h"
#include "debug/memory/float_text.h"
#include "debug/memory/port_commands.h"

namespace melotax {
namespace {

std::string Column(std::initializer_list<int> bytes) {
  DumpChars chars;
  for (int b : bytes) chars.Put(static_cast<std::uint8_t>(b));
  return chars.text();
}

TEST(DumpChars, PrintableBytesKatakanaAndShiftJisPairs) {
  EXPECT_EQ(Column({'A', 0x20, 0x7E, 0x7F, 0x00, 0x1F}), "A ~...");
  EXPECT_EQ(Column({0xA0, 0xB1, 0xDF, 0x80}), "\xA0\xB1\xDF.");
  EXPECT_EQ(Column({0x82, 0xA0}), "\x82\xA0");            // a pair stays whole
  EXPECT_EQ(Column({'x', 0x82}), "x.");                   // a lone lead byte at the end
  EXPECT_EQ(Column({0x82, 0x0A, 'y'}), "..y");            // no trail: both judged alone
  EXPECT_EQ(Column({0x82, 0x82, 0xA0}), "\x82\x82\xA0");  // the second lead byte is the first one's trail
  EXPECT_EQ(DumpCharsOf(0x41424344, 4), "ABCD");          // most significant first
}

TEST(FloatText, ExponentsHaveTheirWidthOnEveryHost) {
  EXPECT_EQ(FormatDouble(1.0, 6), "1.000000e+00");
  EXPECT_EQ(FormatDouble(-2.25, 6), "-2.250000e+00");
  EXPECT_EQ(FormatDouble(1.0, 15), "1.000000000000000e+000");
  EXPECT_EQ(FormatDouble(1.0e-300, 15), "1.000000000000000e-300");
  EXPECT_EQ(FormatDouble(1.0e100, 6), "1.000000e+100");
  EXPECT_EQ(FormatDouble(0.5, 6), "5.000000e-01");
  EXPECT_EQ(FormatDouble(std::nan(""), 6), "         nan");
}

TEST(FloatText, SingleAndExtendedConversions) {
  EXPECT_EQ(FloatToDouble(0x3F800000), 1.0);
  EXPECT_EQ(DoubleToFloat(-2.25), 0xC0100000u);
  const ExtendedFloat one = DoubleToExtended(1.0);
  EXPECT_EQ(one.signExponent, 16383);
  EXPECT_EQ(one.mantissa, 0x8000000000000000u);
  double back = 0;
  EXPECT_EQ(ExtendedToDouble(DoubleToExtended(-1234.5), back), 0);
  EXPECT_EQ(back, -1234.5);
  EXPECT_EQ(ExtendedToDouble(ExtendedFloat{0x8000000000000000u, 0x7FF0}, back), 1);  // too big for a double
  EXPECT_EQ(FormatExtended(ExtendedFloat{0x8000000000000000u, 0x7FF0}, 15), "      ???            ");
}

TEST(PortText, BitGroupsMostSignificantFirst) {
  EXPECT_EQ(FormatBits8(0xA5), "1010 0101");
  EXPECT_EQ(FormatBits8(0x00), "0000 0000");
}

}  // namespace
}  // namespace melotax
