// The board reads its RAM from the debugger's configuration file.
#include "board/monitor/board_config.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/program_paths.h"

namespace board {
namespace {

// Feeds configuration text to the parser and turns the resulting map into physical RAM regions.
// The parser tests cover the accepted spellings and the errors thrown for bad lines. The RAM tests
// then pass parsed maps to ramRegionsFor, with short texts first and the shipped file last.
TEST(DebuggerConfig, ReadsKeysCaseInsensitivelyWithBlanksCommentsAndEndMark) {
  // The text mixes both line ends, upper and lower case, and numbers with and without 0x. The
  // bytes \x81\x40 before INIT_PC must be skipped as a blank. FLASH_MEM is a refused key, so
  // parsing without an exception shows that reading stopped at \x1a.
  const DebuggerConfig config = parseDebuggerConfig(
      "; a comment\r\n"
      "\r\n"
      "map 80000000,807FFFFF\r\n"
      "\t MAP A0000000,A07FFFFF ; trailing comment\n"
      "\x81\x40INIT_PC 80010000\r\n"
      "Init_Sp 0x8007fff0\r\n"
      "BASE_PIO 1F000000\r\n"
      "\x1a"
      "FLASH_MEM this is after the end mark\r\n");
  ASSERT_EQ(config.map.size(), 2u);
  EXPECT_EQ(config.map[0].start, 0x80000000u);
  EXPECT_EQ(config.map[0].end, 0x807FFFFFu);
  EXPECT_EQ(config.map[1].start, 0xA0000000u);
  EXPECT_EQ(config.initPc, 0x80010000u);
  EXPECT_EQ(config.initSp, 0x8007FFF0u);
  EXPECT_EQ(config.basePio, 0x1F000000u);
}

TEST(DebuggerConfig, MalformedLinesAreReportedWithTheirNumber) {
  const char* const bad[] = {
      "FLASH_MEM 0\n",            // a known key the board refuses, as the debugger does
      "MAP 80000000\n",           // no comma
      "MAP 80001000,80000000\n",  // start above end
      "MAP 8000000G,80000001\n",  // not a number
      "INIT_PC\n",                // no value
      "SIZE 100\n",               // unknown key
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseDebuggerConfig(std::string("; ok\n") + text), ConfigError);
  }
  // The loop above already requires this text to throw; here the message is examined.
  try {
    parseDebuggerConfig("; ok\nSIZE 100\n");
  } catch (const ConfigError& error) {
    EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos);
  }

  std::string many;
  // One MAP line more than the limit of twenty. The ranges are identical, so repeats count as
  // well.
  for (int i = 0; i < 21; ++i) many += "MAP 80000000,80000FFF\n";
  EXPECT_THROW(parseDebuggerConfig(many), ConfigError);
  EXPECT_THROW(parseDebuggerConfig("MAP 80000000," + std::string(130, '0') + "\n"), ConfigError);
}

TEST(BoardRam, ComesFromTheKseg0AndKseg1WindowsOfTheMap) {
  struct Case {
    const char* text;
    std::vector<RamRegion> ram;
  };
  // Kseg0 and kseg1 addresses are two views of the same physical memory, so 80000000 and A0000000
  // both mean physical 0. Two windows on the same 8 MB give one region, and touching ranges join:
  // A0000000 to A00FFFFF and 80100000 to 801FFFFF become 0x200000 bytes from 0. Ranges with a gap
  // stay apart. A map that yields no RAM falls back to the default size.
  const Case cases[] = {
      {"", {{0, kDefaultRamSize}}},
      {"MAP 80000000,807FFFFF\nMAP A0000000,A07FFFFF\n", {{0, 0x800000}}},
      {"MAP A0000000,A00FFFFF\nMAP 80100000,801FFFFF\n", {{0, 0x200000}}},
      {"MAP 80000000,8000FFFF\nMAP 80400000,8040FFFF\n", {{0, 0x10000}, {0x400000, 0x10000}}},
      // kuseg and kseg2 ranges are TLB-mapped and add no RAM.
      {"MAP 00000000,0FFFFFFF\nMAP C0000000,C0FFFFFF\n", {{0, kDefaultRamSize}}},
      // The whole space: RAM up to the monitor's ROM.
      {"MAP 00000000,FFFFFFFF\n", {{0, 0x1FC00000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<RamRegion> ram = ramRegionsFor(parseDebuggerConfig(c.text));
    // Must be an ASSERT: the loop below indexes both vectors with one counter.
    ASSERT_EQ(ram.size(), c.ram.size());
    for (size_t i = 0; i < ram.size(); ++i) {
      EXPECT_EQ(ram[i].base, c.ram[i].base);
      EXPECT_EQ(ram[i].size, c.ram[i].size);
    }
  }
}

TEST(BoardRam, TheShippedConfigurationGivesEightMegabytesWithTheDebuggersResetValuesInside) {
  // Binary mode gives the parser the bytes as stored, without line-end translation or a stop at an
  // end mark on Windows.
  std::ifstream file(melotax::test::BoardConfigPath(), std::ios::binary);
  ASSERT_TRUE(file);
  std::ostringstream text;
  text << file.rdbuf();
  const DebuggerConfig config = parseDebuggerConfig(text.str());
  const std::vector<RamRegion> ram = ramRegionsFor(config);
  ASSERT_EQ(ram.size(), 1u);
  EXPECT_EQ(ram[0].base, 0u);
  EXPECT_EQ(ram[0].size, 8u << 20);
  EXPECT_EQ(config.initPc, 0x80010000u);

  // Tests the virtual address against the map as written, both ends included, so kseg0 and kseg1
  // addresses of the same RAM each need a range of their own.
  const auto mapped = [&](uint32_t address) {
    for (const MapRange& range : config.map) {
      if (range.start <= address && address <= range.end) return true;
    }
    return false;
  };
  for (uint32_t address : {0x80010000u, 0xA0010000u, 0xA007FFF0u, *config.initSp})
    EXPECT_TRUE(mapped(address)) << std::hex << address;
}

}  // namespace
}  // namespace board
