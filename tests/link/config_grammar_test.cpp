// The configuration file's grammar, line by line.
#include "link/config_grammar.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace melotax;

namespace {

struct Parsed {
  ConfigValues values;
  std::vector<std::string> malformed;
};

// Reading goes on after a malformed line, so one call returns both the values that were read and
// the text of the lines that were refused.
Parsed Parse(const std::string& text) {
  Parsed parsed;
  ParseConfigText(text, parsed.values, ReadConfigHexNumber,
                  [&](unsigned, std::string_view line) { parsed.malformed.emplace_back(line); });
  return parsed;
}

struct LineCase {
  const char* name;
  std::string text;
  bool good;
};

class ConfigLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConfigLines, AreReadOrReported) {
  // The line end is added here, so the cases hold just the line itself.
  const Parsed parsed = Parse(GetParam().text + "\r\n");
  EXPECT_EQ(parsed.malformed.empty(), GetParam().good) << GetParam().text;
}

// Keys match in either case, and the full-width blank \x81\x40 counts as a blank. The second
// number of a range must follow its comma directly, so "MAP 0, FF" is refused. A number of nine
// digits is too long, and a line can be too long through trailing blanks alone, even when its
// value is good.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ConfigLines,
    ::testing::Values(LineCase{"Comment", "; a comment", true}, LineCase{"Empty", "", true},
                      LineCase{"Blanks", " \t ", true}, LineCase{"BlankThenComment", "   ;MAP x", true},
                      LineCase{"Map", "MAP 80000000,807FFFFF", true}, LineCase{"LowerCaseKey", "map 0,FF", true},
                      LineCase{"FullWidthBlanks", "\x81\x40\x81\x40MAP 0,FF", true},
                      LineCase{"TabBeforeValue", "INIT_PC\t80010000", true},
                      LineCase{"ValueEndsAtSemicolon", "INIT_SP 8007FFF0;stack", true},
                      LineCase{"BasePio", "BASE_PIO 1F000000", true},
                      LineCase{"FlashMem", "FLASH_MEM 1FC00000,1FFFFFFF", false},
                      LineCase{"UnknownKey", "ROM 0,FF", false}, LineCase{"MapWithoutComma", "MAP 80000000", false},
                      LineCase{"MapStartAboveEnd", "MAP 2000,1000", false},
                      LineCase{"BlankAfterComma", "MAP 0, FF", false}, LineCase{"NotANumber", "INIT_PC main", false},
                      LineCase{"MissingValue", "INIT_SP", false}, LineCase{"NumberTooLong", "INIT_PC 123456789", false},
                      LineCase{"LineTooLong", "INIT_PC 1" + std::string(130, ' '), false}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(ConfigFile, ValuesAndRanges) {
  const Parsed parsed = Parse("MAP 80000000,807FFFFF\nMAP A0000000,A07FFFFF\nINIT_PC 80010000\nINIT_SP 8007FFF0\n");
  ASSERT_TRUE(parsed.malformed.empty());
  ASSERT_EQ(parsed.values.map.count(), 2);
  // Ranges are numbered from zero in the order of their lines, so this is the second MAP.
  EXPECT_EQ(parsed.values.map.range(1).start, 0xA0000000u);
  EXPECT_EQ(parsed.values.map.range(1).end, 0xA07FFFFFu);
  EXPECT_EQ(parsed.values.initPc, 0x80010000u);
  EXPECT_EQ(parsed.values.initSp, 0x8007FFF0u);
  EXPECT_FALSE(parsed.values.basePio.has_value());
}

TEST(ConfigFile, WithoutMapLinesTheWholeSpaceIsMapped) {
  const Parsed parsed = Parse("; nothing\r\n");
  // A count of 0 does not mean that nothing is mapped: range(0) then spans the full 32-bit space,
  // and Holds accepts an address from it.
  EXPECT_EQ(parsed.values.map.count(), 0);
  EXPECT_EQ(parsed.values.map.range(0).start, 0u);
  EXPECT_EQ(parsed.values.map.range(0).end, 0xFFFFFFFFu);
  EXPECT_TRUE(parsed.values.map.Holds(0x12345678));
}

TEST(ConfigFile, EndOfFileMarkEndsTheReading) {
  // What follows the \x1a byte is neither read nor reported: the second MAP adds no range, and
  // GARBAGE is not listed as malformed.
  const Parsed parsed = Parse("MAP 0,FF\r\n\x1aMAP 100,1FF\r\nGARBAGE\r\n");
  EXPECT_TRUE(parsed.malformed.empty());
  EXPECT_EQ(parsed.values.map.count(), 1);
}

TEST(ConfigFile, LineEndsOfEveryKind) {
  // A line feed, a carriage return with a line feed, and a carriage return alone each end one
  // line, and the last line needs no end at all.
  const Parsed parsed = Parse("MAP 0,F\nMAP 10,1F\r\nMAP 20,2F\rMAP 30,3F");
  EXPECT_TRUE(parsed.malformed.empty());
  EXPECT_EQ(parsed.values.map.count(), 4);
}

TEST(ConfigFile, TwentyRangesFitAndTheTwentyFirstIsReported) {
  std::string text;
  // The decimal digits of i are read as hex, so i = 19 gives the start 0x19000. The line for i =
  // 20 is well formed and is reported only because the table is already full.
  for (int i = 0; i < 21; ++i) text += "MAP " + std::to_string(i) + "000," + std::to_string(i) + "0FF\r\n";
  const Parsed parsed = Parse(text);
  EXPECT_EQ(parsed.values.map.count(), MemoryMap::kMaxRanges);
  ASSERT_EQ(parsed.malformed.size(), 1u);
  EXPECT_EQ(parsed.malformed[0], "MAP 20000,200FF");
  EXPECT_EQ(parsed.values.map.range(19).start, 0x19000u);
}

TEST(ConfigFile, OnlyTheMalformedLinesAreReported) {
  const Parsed parsed = Parse("MAP 0,FF\nFLASH_MEM 1\nINIT_PC 10\nMAP x\n");
  EXPECT_EQ(parsed.malformed, (std::vector<std::string>{"FLASH_MEM 1", "MAP x"}));
  // INIT_PC stands between the two bad lines and is still taken, as hex: 10 is 16.
  EXPECT_EQ(parsed.values.initPc, 0x10u);
}

TEST(ConfigFile, AnOverlongLineIsReportedCut) {
  // The line has 304 characters; the report holds just the first kConfigLineLimit of them.
  const Parsed parsed = Parse("MAP " + std::string(300, '1') + "\n");
  ASSERT_EQ(parsed.malformed.size(), 1u);
  EXPECT_EQ(parsed.malformed[0].size(), kConfigLineLimit);
}

}  // namespace
