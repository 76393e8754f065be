/*
 * Checks that machine words turn into the expected assembly text, with and without symbols. A
 * table of cases covers the plain text, and separate tests cover decoding, jump regions and symbol
 * names. For the symbol tests a fake store keeps its names in ordered maps; a test fills them and
 * passes a pointer, and the disassembler asks for register names and for the nearest symbol at or
 * below an address. Immediates, offsets and targets print in hex, register numbers in decimal.
 */
#include "isa/disassembler.h"

#include <cstdio>
#include <map>

#include <gtest/gtest.h>

namespace melotax {
namespace {

struct Case {
  std::uint32_t word;
  std::uint32_t address;
  const char* text;
};

class DisassemblerCases : public ::testing::TestWithParam<Case> {};

TEST_P(DisassemblerCases, PrintsTheExpectedText) {
  const Case& c = GetParam();
  EXPECT_EQ(DisassembleToString(c.word, c.address), c.text) << std::hex << c.word;
}

// Branch text shows the absolute target, counted from the word after the branch: 45010004 at
// 80000000 holds offset 4, so 80000000 + 4 + 4 * 4 gives 80000014. Signed immediates print in hex
// with a minus sign, so FFE8 is -18, while ORI keeps FFFF unsigned. A zero condition code is left
// out, and 4861100B has no row and prints the question marks.
INSTANTIATE_TEST_SUITE_P(
    Words, DisassemblerCases,
    ::testing::Values(Case{0x00000000, 0x80000000, "NOP"}, Case{0x00000040, 0x80000000, "SLL\tr0,r0,1"},
                      Case{0x00a01021, 0x80000000, "MOVE\tr2,r5"}, Case{0x00a61021, 0x80000000, "ADDU\tr2,r5,r6"},
                      Case{0x27bdffe8, 0x80000000, "ADDIU\tr29,r29,-18"}, Case{0x3c018000, 0x80000000, "LUI\tr1,8000"},
                      Case{0x3442ffff, 0x80000000, "ORI\tr2,r2,FFFF"}, Case{0x0000000d, 0x80000000, "BREAK"},
                      Case{0x0001000d, 0x80000000, "BREAK"}, Case{0x0000000c, 0x80000000, "SYSCALL"},
                      Case{0x45010004, 0x80000000, "BC1T\t80000014"}, Case{0x45050004, 0x80000000, "BC1T\t1,80000014"},
                      Case{0x1000ffff, 0x80000100, "BEQ\tr0,r0,80000100"},
                      Case{0x0c000400, 0x80000000, "JAL\t80001000"}, Case{0x4ac1100b, 0x80000000, "ADD.OB\tf0,f2,f1"},
                      Case{0x4861100b, 0x80000000, "????"}, Case{0x4841100b, 0x80000000, "ADD.OB\tf0,f2,f1[1]"},
                      Case{0xffffffff, 0x80000000, "SD\tr31,-1(r31)"}, Case{0x8fa20008, 0x80000000, "LW\tr2,8(r29)"},
                      Case{0x40026000, 0x80000000, "MFC0\tr2,$12"}, Case{0x44822800, 0x80000000, "MTC1\tr2,$5"},
                      Case{0xc4a20010, 0x80000000, "LWC1\tf2,10(r5)"}, Case{0x46221830, 0x80000000, "C.F.D\tf3,f2"},
                      Case{0x46221b30, 0x80000000, "C.F.D\t3,f3,f2"}, Case{0x4c43100f, 0x80000000, "PREFX\t2,r3(r2)"},
                      Case{0x7002083d, 0x80000000, "MFDR\tr2,dr1"}, Case{0x03e00008, 0x80000000, "JR\tr31"},
                      Case{0x42000018, 0x80000000, "ERET"}, Case{0x4a123456, 0x80000000, "COP2\t123456"},
                      Case{0xbca00000, 0x80000000, "CACHE\t0,0(r5)"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // The index keeps names distinct even if a word appears twice. The letter, eight digits and
      // underscore take 10 bytes, which leaves 13 for the index besides the final zero.
      char name[24];
      std::snprintf(name, sizeof name, "w%08X_%zu", info.param.word, info.index);
      return std::string(name);
    });

TEST(Disassembler, DecodeReportsControlFlowAndMissingRows) {
  EXPECT_EQ(DecodeInstruction(0x0c000400, 0)->Flow(), ControlFlow::JumpAndLink);
  EXPECT_EQ(DecodeInstruction(0x50000001, 0)->Flow(), ControlFlow::BranchLikely);
  EXPECT_EQ(DecodeInstruction(0x0320f809, 0)->Flow(), ControlFlow::JumpAndLinkRegister);
  EXPECT_EQ(DecodeInstruction(0x42000018, 0)->Flow(), ControlFlow::ExceptionReturn);
  EXPECT_FALSE(DecodeInstruction(0x4861100b, 0).has_value());
}

TEST(Disassembler, JumpStaysInTheRegionOfItsDelaySlot) {
  // The last word of a 256 MB region jumps within the next one, as the CPU does.
  EXPECT_EQ(DisassembleToString(0x08000000, 0x8FFFFFFC), "J\t90000000");
  // Here the delay slot is at 8FFFFFFC, still in the region of 80000000; one word later it is at
  // 90000000, and the top four bits of the target change with it.
  EXPECT_EQ(DisassembleToString(0x08000000, 0x8FFFFFF8), "J\t80000000");
}

// A small symbol store: globals by address, one register variable, gp at 0x80100000.
class FakeSymbols : public DisasmSymbols {
 public:
  std::map<std::uint32_t, std::string> globals;
  std::map<std::uint32_t, std::string> statics;
  std::map<std::uint32_t, std::string> scopes;
  std::map<unsigned, std::string> registerVariables;

  // An empty string means that the register holds no variable. The address is ignored, so a name
  // applies everywhere.
  std::string RegisterVariableText(std::uint32_t, unsigned reg) const override {
    const auto it = registerVariables.find(reg);
    return it == registerVariables.end() ? std::string{} : it->second;
  }
  std::optional<SymbolCandidate> GlobalAtOrBelow(std::uint32_t value) const override { return Below(globals, value); }
  std::optional<SymbolCandidate> ModuleStaticAtOrBelow(std::uint32_t value, std::uint32_t) const override {
    return Below(statics, value);
  }
  std::optional<SymbolCandidate> StaticScopeAtOrBelow(std::uint32_t value, std::uint32_t) const override {
    return Below(scopes, value);
  }
  std::uint32_t GlobalPointer() const override { return 0x80100000; }

 private:
  // upper_bound finds the first key above the value, so the entry before it has the greatest key
  // at or below it. The begin test must precede the step back: it covers an empty map and a value
  // below the first key.
  static std::optional<SymbolCandidate> Below(const std::map<std::uint32_t, std::string>& m, std::uint32_t value) {
    auto it = m.upper_bound(value);
    if (it == m.begin()) return std::nullopt;
    --it;
    return SymbolCandidate{it->first, it->second};
  }
};

TEST(Disassembler, NamesTargetsRegisterVariablesAndGpData) {
  FakeSymbols symbols;
  symbols.globals = {{0x80001000, "main"}, {0x800ffff0, "counter"}};
  symbols.statics = {{0x800ffff8, "local_table"}};
  symbols.registerVariables = {{16, "count"}};
  // Exact symbol after a jump target; none for a target inside a function.
  EXPECT_EQ(DisassembleToString(0x0c000400, 0x80000000, &symbols), "JAL\t80001000 main ");
  // The target is 4 bytes past main, so no name is printed; a jump target needs an exact match,
  // unlike gp data.
  EXPECT_EQ(DisassembleToString(0x0c000401, 0x80000000, &symbols), "JAL\t80001004");
  // Register variable after a general register.
  EXPECT_EQ(DisassembleToString(0x02001021, 0x80000000, &symbols), "MOVE\tr2,r16 count ");
  // gp-relative: the nearest symbol with an offset; the module static is nearer.
  EXPECT_EQ(DisassembleToString(0x8f82fff8, 0x80000000, &symbols), "LW\tr2,-8(r28) local_table ");
  EXPECT_EQ(DisassembleToString(0x8f82fffc, 0x80000000, &symbols), "LW\tr2,-4(r28) local_table+4 ");
  // gp - C is 800FFFF4, below local_table at 800FFFF8, so the global 4 bytes lower is the nearest
  // candidate.
  EXPECT_EQ(DisassembleToString(0x8f82fff4, 0x80000000, &symbols), "LW\tr2,-C(r28) counter+4 ");
}

TEST(Disassembler, SymbolTiesPreferScopeThenGlobalThenModuleStatic) {
  FakeSymbols symbols;
  symbols.globals = {{0x80001000, "global"}};
  symbols.statics = {{0x80001000, "static"}};
  std::string out;
  ASSERT_TRUE(FormatSymbolOffset(out, symbols, 0x80001000, 0, true));
  EXPECT_EQ(out, " global ");
  // Now all three maps answer with the same address, so the order of preference has to decide.
  symbols.scopes = {{0x80001000, "scope"}};
  out.clear();
  ASSERT_TRUE(FormatSymbolOffset(out, symbols, 0x80001000, 0, true));
  EXPECT_EQ(out, " scope ");
}

TEST(Disassembler, LongRegisterVariableTextIsCutAndClosed) {
  FakeSymbols symbols;
  symbols.registerVariables = {{4, std::string(40, 'x')}};
  const std::string text = DisassembleToString(0x00800008, 0, &symbols);  // JR r4
  EXPECT_EQ(text, "JR\tr4 " + std::string(29, 'x') + "\xFE ");
  // A double-byte character is never split by the cut.
  symbols.registerVariables = {{4, std::string(28, 'x') + "\x83\x41" + "yy"}};
  // Cutting after 29 bytes would keep 83 and drop 41, so the text ends one byte earlier and the FE
  // mark follows 28 letters.
  EXPECT_EQ(DisassembleToString(0x00800008, 0, &symbols), "JR\tr4 " + std::string(28, 'x') + "\xFE ");
}

}  // namespace
}  // namespace melotax
