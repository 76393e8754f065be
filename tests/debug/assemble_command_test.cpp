/*
 * Runs the line assembler against a fake target whose input lines, output text, memory words and
 * symbols the tests can set and read. A test hands a list of typed lines to the fixture, which
 * passes them to the command together with an address variable. The tests then compare the
 * returned message, the echoed prompts and the memory. Memory, symbols and the address last from
 * one run to the next within a test, so later runs depend on earlier ones.
 */
#include "debug/code/assemble_command.h"

#include <gtest/gtest.h>

#include "tests/debug/fake_target.h"

namespace melotax {
namespace {

class AssembleCommandTest : public ::testing::Test {
 protected:
  test::FakeTarget target;
  std::uint32_t asmAddress = 0x80000000;

  // Replaces the typed lines and clears the output, so output checks see the latest run only. The
  // address goes in as the member itself, which is how a run can continue where the last one
  // ended. An empty optional means the command ended without a message.
  std::optional<DebugMessage> Run(std::string_view args, std::initializer_list<const char*> lines) {
    target.input.assign(lines.begin(), lines.end());
    target.output.clear();
    return AssembleCommand(args, asmAddress, target, target, test::HexEvaluator());
  }
};

TEST_F(AssembleCommandTest, WritesEachLineAndShowsTheWordInMemory) {
  // Numbers are hexadecimal: -18 is -0x18, stored as FFE8 in the low half of the word.
  EXPECT_EQ(Run(" 80001000", {"ADDIU r29,r29,-18", "sw ra,14(sp)", ""}), std::nullopt);
  EXPECT_EQ(target.memory[0x80001000], 0x27BDFFE8u);
  EXPECT_EQ(target.memory[0x80001004], 0xAFBF0014u);
  EXPECT_EQ(target.output,
            "\n80001000 \t\t\tADDIU r29,r29,-18\r80001000 27BDFFE8"
            "\n80001004 \t\t\tsw ra,14(sp)\r80001004 AFBF0014"
            "\n80001008 \t\t\t");
  EXPECT_EQ(asmAddress, 0x80001008u);
  EXPECT_EQ(target.refreshes, 2);
  // The next A without argument continues at the last prompted address.
  EXPECT_EQ(Run("", {"NOP", "."}), std::nullopt);
  EXPECT_EQ(target.memory[0x80001008], 0u);
  EXPECT_EQ(asmAddress, 0x8000100Cu);
}

TEST_F(AssembleCommandTest, BadLinesAskAgainAtTheSameAddress) {
  // 8000 is 32768, one above the largest signed 16-bit immediate. The list has no empty line or
  // "." at its end, so running out of input also ends the command normally.
  EXPECT_EQ(Run("", {"ADDIU r2,r2,8000", "FOO", "JR r31"}), std::nullopt);
  EXPECT_EQ(target.output,
            "\n80000000 \t\t\tADDIU r2,r2,8000?"
            "\n80000000 \t\t\tFOO?"
            "\n80000000 \t\t\tJR r31\r80000000 03E00008"
            "\n80000004 \t\t\t");
  EXPECT_EQ(target.memory.size(), 1u);
}

TEST_F(AssembleCommandTest, LabelsAndSymbolsAreDefinedWithoutMoving) {
  // The branch offset counts words from the following instruction: (80000000 - 80000004) / 4 = -1,
  // or FFFF. Only this line writes a word, so the address ends 4 higher. "bad =" defines nothing.
  EXPECT_EQ(Run("", {"loop:", "limit = 40", "BNE r1,r0,80000000 ; back to loop", "bad ="}), std::nullopt);
  EXPECT_EQ(target.definedSymbols, (std::map<std::string, std::uint32_t>{{"limit", 0x40}, {"loop", 0x80000000}}));
  EXPECT_EQ(target.memory[0x80000000], 0x1420FFFFu);
  EXPECT_EQ(asmAddress, 0x80000004u);
  target.symbolRoom = 0;
  EXPECT_EQ(Run("", {"again:"}), DebugMessage::SymbolAreaFull);
}

TEST_F(AssembleCommandTest, CommentsOrgAndDataWords) {
  // Both ORG and a leading slash move the address. DD stores three words from 80000100, so the
  // next prompt is at 8000010C, while the echo shows just the first word.
  EXPECT_EQ(Run("", {"# a comment line", "ORG 80000100", "DD 1,2,3", "/80000200", "-- x", "NOP // done"}),
            std::nullopt);
  EXPECT_EQ(target.memory[0x80000100], 1u);
  EXPECT_EQ(target.memory[0x80000108], 3u);
  EXPECT_EQ(target.memory[0x80000200], 0u);
  EXPECT_EQ(asmAddress, 0x80000204u);
  EXPECT_NE(target.output.find("DD 1,2,3\r80000100 00000001\n8000010C "), std::string::npos);
}

TEST_F(AssembleCommandTest, BadDataListsAskAgainAndFailedDataWritesEndTheCommand) {
  EXPECT_EQ(Run(" 80000100", {"DD 1,xyz", "DD 5"}), std::nullopt);
  EXPECT_EQ(target.memory[0x80000100], 5u);
  EXPECT_NE(target.output.find("DD 1,xyz?\n80000100 "), std::string::npos);

  // The second of three words fails to verify: the first stays written and the third is not
  // attempted. count() is used for the third because indexing would create the entry.
  target.stuckWords.insert(0x80000204);
  EXPECT_EQ(Run(" 80000200", {"DD 1,2,3", "NOP"}), DebugMessage::VerifyError);
  EXPECT_EQ(target.memory[0x80000200], 1u);
  EXPECT_EQ(target.memory.count(0x80000208), 0u);
}

TEST_F(AssembleCommandTest, CommentsNeedABlankOrTheLineStartBefore) {
  EXPECT_EQ(StripAsmComment("LW r2,8(r3) ; x"), "LW r2,8(r3) ");
  EXPECT_EQ(StripAsmComment("* all"), "");
  EXPECT_EQ(StripAsmComment("ADDIU r2,r2,-1"), "ADDIU r2,r2,-1");
  EXPECT_EQ(StripAsmComment("DD 2*3"), "DD 2*3");
}

TEST_F(AssembleCommandTest, AddressErrors) {
  EXPECT_EQ(Run(" 80000002", {}), DebugMessage::AddressError);
  // This address is aligned but outside the map, so the message differs from the one for a
  // misaligned address. No prompt is printed.
  EXPECT_EQ(Run(" 90000000", {}), DebugMessage::MapError);
  EXPECT_EQ(target.output, "\n");
  EXPECT_EQ(Run("", {"ORG 80000006"}), DebugMessage::AddressError);
  target.stuckWords.insert(0x80000000);
  // The old value must differ from 0, the encoding of NOP, or the stuck word would read back as if
  // written.
  target.memory[0x80000000] = 0x12345678;
  EXPECT_EQ(Run("", {"NOP"}), DebugMessage::VerifyError);
}

}  // namespace
}  // namespace melotax
