// Addresses as the breakpoint list, the saved list and the break window
// write them, and words under a don't-care mask.
#include "debug/run/symbolic_address.h"

#include <gtest/gtest.h>

#include "tests/debug/runctl/fake_run_symbols.h"

namespace melotax {
namespace {

// The fixture puts a small fake symbol and line table behind the global SetRunSymbols pointer, and
// the tests compare the text made for addresses in it. TearDown clears the pointer before the
// fixture's table is destroyed. FormatMaskedWord needs no symbols, so its test runs without the
// fixture.
class SymbolicAddress : public ::testing::Test {
 protected:
  void SetUp() override {
    symbols.symbols = {{0x80010000, "\xFF_start\xFE"}, {0x80010690, "main"}, {0x80010700, "helper"}};
    symbols.lines = {{0x80010690, 28}, {0x800106A0, 29}, {0x80010700, 40}, {0x80010710, 42}, {0x80010800, 50}};
    SetRunSymbols(&symbols);
  }
  void TearDown() override { SetRunSymbols(nullptr); }
  FakeRunSymbols symbols;
};

struct SymbolicCase {
  std::uint32_t address;
  SymbolicMode mode;
  const char* text;
};

TEST_F(SymbolicAddress, FormsByMode) {
  const SymbolicCase cases[] = {
      {0x80010690, SymbolicMode::Text, "main"},
      {0x80010690, SymbolicMode::WithAddress, "main (80010690)"},
      {0x80010690, SymbolicMode::Column, "main           "},
      {0x800106A0, SymbolicMode::Text, ".main+1"},  // a line, and main starts one
      {0x800106A0, SymbolicMode::Column, "MAIN.C:29      "},
      {0x80010710, SymbolicMode::Text, ".helper+2"},
      {0x800106A4, SymbolicMode::Text, "main+0x14"},
      {0x800106A4, SymbolicMode::WithAddress, "main+0x14 (800106a4)"},
      {0x800106A4, SymbolicMode::Column, "               "},
      {0x80010000, SymbolicMode::Text, "start"},  // marker bytes and the '_' dropped
      {0x80000000, SymbolicMode::Text, "0x80000000"},
      {0x80000000, SymbolicMode::WithAddress, "0x80000000"},
  };
  for (const SymbolicCase& c : cases)
    EXPECT_EQ(FormatSymbolicAddress(c.address, c.mode), c.text) << std::hex << c.address << " mode " << int(c.mode);
}

TEST_F(SymbolicAddress, LineWithoutASymbolThatStartsALine) {
  // 0x80010800 starts line 50; helper, below it, starts line 40 too.
  EXPECT_EQ(FormatSymbolicAddress(0x80010800, SymbolicMode::Text), ".helper+10");
  symbols.lines.erase(0x80010700);
  EXPECT_EQ(FormatSymbolicAddress(0x80010800, SymbolicMode::Text), ".MAIN.C:50");
}

TEST_F(SymbolicAddress, UnderscoreKeptWhenTheSymbolsSaySo) {
  symbols.keepUnderscore = true;
  EXPECT_EQ(FormatSymbolicAddress(0x80010000, SymbolicMode::Text), "_start");
}

TEST(MaskedWord, Forms) {
  EXPECT_EQ(FormatMaskedWord(0x12345678, 0xFFFFFFFF), "12345678");
  // Mask digits of F or 0 allow hexadecimal, with X for each digit ignored.
  EXPECT_EQ(FormatMaskedWord(0x12345678, 0xFFFF0F00), "01234X6XX");
  // The mask 0x3 cuts through a hexadecimal digit, so the word is written in binary: 5 ends in
  // 101, and only its low 01 is kept.
  EXPECT_EQ(FormatMaskedWord(0x5, 0x3), "@" + std::string(30, 'X') + "01");
  EXPECT_EQ(FormatMaskedWord(0xFFFFFFFF, 0x80000001), "@1" + std::string(30, 'X') + "1");
}

}  // namespace
}  // namespace melotax
