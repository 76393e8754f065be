// The board's RAM comes from its own --ram options, never from the
// debugger's configuration file.
#include "board/monitor/ram_option.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace board {
namespace {

TEST(RamOption, TakesAHexadecimalBaseAndSize) {
  struct Case {
    const char* text;
    RamRegion region;
  };
  const Case cases[] = {
      {"0,800000", {0, 0x800000}},
      {"0x400000,0X10000", {0x400000, 0x10000}},
      {"1fb00000,100000", {0x1FB00000, 0x100000}},  // right up to the monitor's space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RamRegion region = parseRamOption(c.text);
    EXPECT_EQ(region.base, c.region.base);
    EXPECT_EQ(region.size, c.region.size);
  }
}

TEST(RamOption, RefusesWhatIsNoRegionBelowTheMonitor) {
  const char* const bad[] = {
      "",             // nothing
      "800000",       // no size
      "0,",           // empty size
      ",800000",      // empty base
      "0,0",          // no bytes
      "0,80000G",     // not hexadecimal
      "0,800000,1",   // a third number
      "-1,10",        // a sign
      "1fc00000,10",  // the monitor's ROM
      "1fbfffff,2",   // reaching into it
      "0,100000000",  // past 32 bits
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseRamOption(text), std::invalid_argument);
  }
}

TEST(RamOption, TheDefaultIsEightMegabytesAtZero) {
  EXPECT_EQ(kDefaultRam.base, 0u);
  EXPECT_EQ(kDefaultRam.size, 8u << 20);
}

}  // namespace
}  // namespace board
