// Operand notes of the disassembler taken from a real symbol database.
#include "debug/code/symbol_store_symbols.h"

#include <gtest/gtest.h>

#include "isa/disassembler.h"
#include "symbols/database/symbol_db.h"

namespace melotax {
namespace {

class SymbolStoreNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, address] : {std::pair<const char*, std::uint32_t>{"start", 0x80010000},
                                        {"helper", 0x80010040},
                                        {"counter", 0x80100010},
                                        {"table", 0x80100100}}) {
      ASSERT_EQ(db.globals.Add(name, address, 0), 0);
    }
    db.globals.SortIndex();
  }
  SymbolDb db;
  SymbolStoreSymbols symbols{[this]() -> SymbolDb& { return db; }, [] { return 0x80100000u; }};
};

TEST_F(SymbolStoreNotes, OperandsNameTheGlobalSymbolsTheyReach) {
  struct Case {
    std::uint32_t word;
    const char* text;
  };
  const Case cases[] = {
      {0x0C004010, "JAL\t80010040 helper "},      // a call names its target
      {0x10000003, "BEQ\tr0,r0,80010010"},        // no symbol starts at the branch target
      {0x8F820012, "LW\tr2,12(r28) counter+2 "},  // gp-relative data with an offset
      {0x3C018010, "LUI\tr1,8010"},               // an upper half is no address
      {0x24040100, "ADDIU\tr4,r0,100"},           // nor a small immediate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisassembleToString(c.word, 0x80010000, &symbols), c.text) << std::hex << c.word;
  }
}

TEST_F(SymbolStoreNotes, ValuesBelowTheFirstSymbolHaveNoNote) {
  EXPECT_FALSE(symbols.GlobalAtOrBelow(0x8000FFFC));
  const auto at = symbols.GlobalAtOrBelow(0x80010044);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->address, 0x80010040u);
  EXPECT_EQ(at->text, "helper");
}

}  // namespace
}  // namespace melotax
