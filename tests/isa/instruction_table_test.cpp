/*
 * Guards the instruction table against rows that contradict themselves and against lookups that
 * land on the wrong row. The first test walks the rows and checks mask, match, kind, layout and
 * register classes against each other; the second looks up chosen words through FindInstructionRow
 * to see that special forms are not taken for the general ones.
 */
#include "isa/instruction_table.h"

#include <cstring>

#include <gtest/gtest.h>

#include "isa/operand_fields.h"

namespace melotax {
namespace {

TEST(InstructionTable, RowsAreWellFormed) {
  const auto table = InstructionTable();
  // Adding or removing a row means changing this count too.
  ASSERT_EQ(table.size(), 407u);
  for (const InstructionRow& row : table) {
    SCOPED_TRACE(row.mnemonic);
    EXPECT_LE(std::strlen(row.mnemonic), 12u);
    EXPECT_NE(row.mask, 0u);
    EXPECT_EQ(row.match & ~row.mask, 0u) << "match bits outside the mask";
    EXPECT_GE(row.kind, 1);
    EXPECT_LE(row.kind, kOperandKindCount);
    EXPECT_LT(row.layout, kOperandLayoutCount);
    EXPECT_LE(row.Flow(), ControlFlow::BranchLikely);

    // The layout writes as many operands as the kind extracts (the code forms of BREAK and
    // SYSCALL take a number they do not encode).
    int items = 0;
    int registers = 0;
    for (const char c : OperandLayoutText(row.layout)) {
      items += c == 'R' || c == 'I';
      registers += c == 'R';
    }
    if (row.kind == 2) {
      EXPECT_LE(items, 1);
    } else {
      EXPECT_EQ(items, OperandCount(row));
    }
    // Class bits only for register operands that exist.
    EXPECT_EQ(row.registerClasses >> (2 * registers), 0) << "classes for missing registers";
  }
}

TEST(InstructionTable, SpecialCasesComeFirst) {
  EXPECT_STREQ(InstructionTable()[static_cast<std::size_t>(FindInstructionRow(0))].mnemonic, "NOP");
  EXPECT_STREQ(InstructionTable()[static_cast<std::size_t>(FindInstructionRow(0x00200002))].mnemonic, "ROR");
  EXPECT_STREQ(InstructionTable()[static_cast<std::size_t>(FindInstructionRow(0x00000002))].mnemonic, "SRL");
  EXPECT_STREQ(InstructionTable()[static_cast<std::size_t>(FindInstructionRow(0x00000046))].mnemonic, "RORV");
  EXPECT_STREQ(InstructionTable()[static_cast<std::size_t>(FindInstructionRow(0x00000006))].mnemonic, "SRLV");
  // The rt field decides: 3 here gives DADDU, while 0 in the next word gives DMOVE, an add of r0.
  EXPECT_STREQ(InstructionTable()[static_cast<std::size_t>(FindInstructionRow(0x0043102D))].mnemonic, "DADDU");
  EXPECT_STREQ(InstructionTable()[static_cast<std::size_t>(FindInstructionRow(0x0040102D))].mnemonic, "DMOVE");
  EXPECT_EQ(FindInstructionRow(0x4861100B), -1);
}

}  // namespace
}  // namespace melotax
