/*
 * Checks the way from a text line to a machine word by four means: a table of lines with expected
 * words or refusals, a round trip through the disassembler, random garbled lines, and a comparison
 * with GNU as where it is installed. These go through the Assemble helper, which reads numbers as
 * hex; a further test looks at operand splitting on its own. The address matters because branches
 * and jumps are written with absolute targets, so both directions must be given the same one. The
 * random tests use fixed seeds, so a failure can be repeated.
 */
#include "isa/line_assembler.h"

#include <cstdio>
#include <random>
#include <set>
#include <span>

#include <gtest/gtest.h>

#include "isa/disassembler.h"
#include "isa/instruction_table.h"
#include "tests/isa/test_support.h"

namespace melotax {
namespace {

std::optional<std::uint32_t> Assemble(std::string_view text, std::uint32_t address = 0x80000000) {
  return AssembleLine(text, address, test::HexEvaluator());
}

struct Line {
  const char* text;
  std::uint32_t address;
  std::optional<std::uint32_t> word;  // empty: the line is refused
};

class AssemblerLines : public ::testing::TestWithParam<Line> {};

// Two empty optionals compare equal, so one assertion covers both a refused line and an assembled
// word.
TEST_P(AssemblerLines, AssembleOrRefuse) {
  const Line& line = GetParam();
  EXPECT_EQ(Assemble(line.text, line.address), line.word) << line.text;
}

// Numbers are hex: 32 in the DSLL line means 50 and 20 in the RZU.OB line means 32, so both exceed
// the field limit of 31. Branch offsets count words from the next instruction: 80020000 lies 1FFFC
// past 80000004, and 1FFFC / 4 is 7FFF, the largest value of a signed 16-bit field. BREAK 5 is
// accepted, but its number does not reach the word; a missing offset before a base register in
// brackets counts as zero.
INSTANTIATE_TEST_SUITE_P(
    Lines, AssemblerLines,
    ::testing::Values(
        Line{"ADDIU r29,r29,-18", 0x80000000, 0x27BDFFE8}, Line{"addiu sp,sp,-18", 0x80000000, 0x27BDFFE8},
        Line{"LW r2,(r3)", 0x80000000, 0x8C620000}, Line{"LW r2,0(r3)", 0x80000000, 0x8C620000},
        Line{"LW v0,8(sp)", 0x80000000, 0x8FA20008}, Line{"lw $v0 , 8 ( $sp )", 0x80000000, 0x8FA20008},
        Line{"SW s0,10(s8)", 0x80000000, std::nullopt},  // s8 is no register name
        Line{"SW s0,10(fp)", 0x80000000, 0xAFD00010}, Line{"MOVE t8,t9", 0x80000000, 0x0320C021},
        Line{"ADDU r2,r5,r6", 0x80000000, 0x00A61021}, Line{"NOP", 0x80000000, 0x00000000},
        Line{"SLL r0,r0,1", 0x80000000, 0x00000040},
        Line{"BEQ r1,r2,80020004", 0x80000000, std::nullopt},  // 0x20000 past pc+4
        Line{"BEQ r1,r2,80020000", 0x80000000, 0x10227FFF},    // 0x1FFFC past pc+4
        Line{"BEQ r1,r2,7FFE0004", 0x80000000, 0x10228000},    // -0x20000
        Line{"BNE r1,r0,80000000", 0x80000000, 0x1420FFFF}, Line{"J 80001000", 0x80000000, 0x08000400},
        Line{"J 90001000", 0x80000000, std::nullopt},  // another 256 MB region
        Line{"J 80001002", 0x80000000, std::nullopt},  // not a multiple of 4
        Line{"DSLL r1,r2,32", 0x80000000, std::nullopt}, Line{"DSLL32 r1,r2,0", 0x80000000, 0x0002083C},
        Line{"BREAK", 0x80000000, 0x0000000D}, Line{"BREAK 5", 0x80000000, 0x0000000D},
        Line{"SYSCALL 1", 0x80000000, 0x0000000C}, Line{"LUI r1,8000", 0x80000000, 0x3C018000},
        Line{"ORI r2,r2,FFFF", 0x80000000, 0x3442FFFF},
        Line{"ORI r2,r2,-1", 0x80000000, std::nullopt},  // unsigned field
        Line{"ORI r2,r2,10000", 0x80000000, std::nullopt},
        Line{"ADDIU r2,r2,8000", 0x80000000, std::nullopt},  // signed field: 32768 is too big
        Line{"ADDIU r2,r2,-8000", 0x80000000, 0x24428000}, Line{"ADDIU r2,r2,7FFF", 0x80000000, 0x24427FFF},
        Line{"LUI r1,-1", 0x80000000, std::nullopt},
        Line{"ANDI r3,r4,F0", 0x80000000, std::nullopt},  // F0 is a register: write 0F0
        Line{"C.F.D f3,f2", 0x80000000, 0x46221830}, Line{"C.F.D 3,f3,f2", 0x80000000, 0x46221B30},
        Line{"C.F.D 8,f3,f2", 0x80000000, std::nullopt},  // condition codes 0-7
        Line{"BC1T 1,80000014", 0x80000000, 0x45050004}, Line{"ADD.OB f0,f2,f1", 0x80000000, 0x4AC1100B},
        Line{"ADD.OB f0,f2,f1[1]", 0x80000000, 0x4841100B}, Line{"ADD.OB f0,f2,f1[8]", 0x80000000, std::nullopt},
        Line{"RZU.OB f0,20", 0x80000000, std::nullopt},  // 0-31
        Line{"MFC0 r2,$12", 0x80000000, 0x40026000}, Line{"MFDR r2,dr1", 0x80000000, 0x7002083D},
        Line{"PREFX 2,r3(r2)", 0x80000000, 0x4C43100F}, Line{"COP2 123456", 0x80000000, 0x4A123456},
        Line{"JR", 0x80000000, std::nullopt},  // wrong layout
        Line{"FOO r1", 0x80000000, std::nullopt}, Line{"ADDU r2,r5,r32", 0x80000000, std::nullopt},
        Line{"ADDU r2,r5,r6,r7,r8", 0x80000000, std::nullopt}, Line{"LW r2,8(r29", 0x80000000, std::nullopt},
        Line{"LW r2,(r3)(r4)(r5)(r6)", 0x80000000, std::nullopt}),  // more than nine tokens
    [](const ::testing::TestParamInfo<Line>& info) { return "line" + std::to_string(info.index); });

TEST(Assembler, TokenizerGivesLayoutAndValues) {
  const auto parsed = TokenizeOperands("r2, -8 (sp)", test::HexEvaluator());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->layoutText, "R,I(R)");
  ASSERT_EQ(parsed->count, 3);
  EXPECT_EQ(parsed->value[0], 2u);
  // A negative number arrives as its 32-bit two's complement. The tokenizer sees only operand
  // text, not the instruction, so the width of the field cannot be checked at this stage.
  EXPECT_EQ(parsed->value[1], 0xFFFFFFF8u);
  EXPECT_EQ(parsed->value[2], 29u);
  // Two letters that run on into a symbol are an expression, not a register.
  EXPECT_FALSE(TokenizeOperands("sp1", test::HexEvaluator()));
  // These two letters name no register, so they go on to the evaluator, which reads them as hex
  // digits.
  EXPECT_EQ(TokenizeOperands("ab", test::HexEvaluator())->layoutText, "I");
}

// Words whose text leaves out bits that the assembler cannot restore.
bool LossyRow(const InstructionRow& row) {
  // A row belongs here only if its printed text drops bits of the word. The round trip then
  // compares just the fixed bits, so a needless entry would weaken the test.
  static const std::set<std::string_view> lossy = {
      "BREAK",  "SYSCALL",                                // the code is not shown
      "TEQ",    "TGE",     "TGEU", "TLT", "TLTU", "TNE",  // the trap code is not shown
      "DBREAK", "DRET",                                   // bits 25..6 are not shown
  };
  return lossy.count(row.mnemonic) != 0;
}

TEST(Assembler, DisassemblyOfEveryRowAssemblesBack) {
  std::mt19937 random(7);
  const std::uint32_t address = 0x80010000;
  int checked = 0;
  for (std::size_t index = 0; index < InstructionTable().size(); ++index) {
    const InstructionRow& row = InstructionTable()[index];
    for (int sample = 0; sample < 16; ++sample) {
      // Keeps the row's fixed bits and fills the free ones at random, so the operand fields take
      // many values.
      std::uint32_t word = row.match | (random() & ~row.mask);
      // Random operands can turn the word into a special form that another row claims, such as
      // DADDU with rt 0, which is DMOVE. Such samples are skipped, since the text would come from
      // the other row.
      if (FindInstructionRow(word) != static_cast<int>(index)) continue;
      // Selectors 8-15 exist in the encoding but not in the assembler's syntax.
      if ((row.kind == 32 || row.kind == 34) && ((word >> 22) & 0xF) > 7) continue;
      const std::string text = DisassembleToString(word, address);
      const auto back = Assemble(text, address);
      ++checked;
      if (LossyRow(row)) {
        ASSERT_TRUE(back) << text;
        // The hidden bits cannot come back, so only the bits that identify the row are compared.
        EXPECT_EQ(*back & row.mask, row.match & row.mask) << text;
      } else {
        EXPECT_EQ(back, word) << std::hex << word << " \"" << text << "\"";
      }
    }
  }
  // The table has 407 rows, so at most 6512 samples are drawn. This bound makes the test fail if
  // the skips above leave too few of them to mean anything.
  EXPECT_GT(checked, 4000);
}

TEST(Assembler, GarbledLinesAreRefusedOrAssembleToADecodableWord) {
  // Lines glued from mnemonics and operand pieces: whatever assembles must decode again.
  static const char* const pieces[] = {"ADDIU", "lw",       "C.EQ.OB",  "BEQ", "J",  "MOVE", " ",   ",",  "(",  ")",
                                       "[",     "]",        "r1",       "f31", "$5", "dr2",  "$f3", "sp", "ra", "12",
                                       "-8",    "FFFFFFFF", "80000000", "zz",  "\t", "r32",  "$",   "dr", "(("};
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    const int count = 1 + static_cast<int>(random() % 10);
    // Nothing is put between the pieces, so they may run together into unknown mnemonics, and
    // blanks, tabs and brackets can land anywhere.
    for (int k = 0; k < count; ++k) line += pieces[random() % std::size(pieces)];
    // A refusal is a valid outcome. An accepted line is disassembled at the address that Assemble
    // uses by default, and must hit a table row.
    if (const auto word = Assemble(line)) {
      EXPECT_NE(DisassembleToString(*word, 0x80000000), "????") << line;
    }
  }
}

TEST(Assembler, SelectedLinesAgreeWithGnuAs) {
  if (!test::HaveMipsBinutils()) GTEST_SKIP() << "mips-linux-gnu binutils not installed";
  // Our line, then the same instruction in GNU syntax, line i at address 4 * i. Branches go
  // to 0x40, which the GNU lines write as '@' (relative to the line, so that as needs no
  // relocation).
  struct Pair {
    // Numbers here are hex, those in the GNU text decimal unless marked 0x: -18 and -24 are the
    // same offset.
    const char* ours;
    const char* gnu;
  };
  // clang-format off
  const Pair vr4300[] = {
      {"ADDIU r29,r29,-18", "addiu $29,$29,-24"}, {"LW r2,8(r29)", "lw $2,8($29)"},
      {"SW r31,-4(r29)", "sw $31,-4($29)"},        {"LUI r1,8000", "lui $1,0x8000"},
      {"ORI r2,r2,FFFF", "ori $2,$2,0xffff"},      {"ANDI r3,r4,0F0", "andi $3,$4,0xf0"},
      {"SLTIU r5,r6,-1", "sltiu $5,$6,-1"},        {"ADDU r2,r5,r6", "addu $2,$5,$6"},
      {"DSUBU r7,r8,r9", "dsubu $7,$8,$9"},        {"SLLV r2,r3,r4", "sllv $2,$3,$4"},
      {"SRA r2,r3,1F", "sra $2,$3,31"},            {"DSRL32 r2,r3,4", "dsrl32 $2,$3,4"},
      {"MULT r4,r5", "mult $4,$5"},                {"DDIVU r4,r5", "ddivu $0,$4,$5"},
      {"MFHI r8", "mfhi $8"},                      {"MTLO r9", "mtlo $9"},
      {"JR r31", "jr $31"},                        {"JALR r31,r25", "jalr $31,$25"},
      {"BEQ r1,r2,40", "beq $1,$2,@"},          {"BNEL r1,r0,40", "bnel $1,$0,@"},
      {"BGEZAL r4,40", "bgezal $4,@"},          {"BLTZL r4,40", "bltzl $4,@"},
      {"J 1000", "j 0x1000"},                      {"JAL 40", "jal 0x40"},
      {"TEQ r1,r2", "teq $1,$2"},                  {"TNEI r3,-5", "tnei $3,-5"},
      {"LDL r2,7(r3)", "ldl $2,7($3)"},            {"SCD r2,0(r3)", "scd $2,0($3)"},
      {"CACHE 15,8(r4)", "cache 0x15,8($4)"},      {"LWC1 f2,10(r5)", "lwc1 $f2,16($5)"},
      {"SDC1 f4,-8(r29)", "sdc1 $f4,-8($29)"},     {"MFC0 r2,$12", "mfc0 $2,$12"},
      {"DMTC1 r3,$4", "dmtc1 $3,$f4"},             {"CTC1 r5,$31", "ctc1 $5,$31"},
      {"BC1TL 40", "bc1tl @"},                  {"ADD.D f0,f2,f4", "add.d $f0,$f2,$f4"},
      {"CVT.S.W f1,f2", "cvt.s.w $f1,$f2"},        {"TRUNC.W.D f6,f8", "trunc.w.d $f6,$f8"},
      {"C.OLT.S f1,f2", "c.olt.s $f1,$f2"},        {"C.NGT.D f4,f6", "c.ngt.d $f4,$f6"},
      {"ERET", "eret"},                            {"TLBWI", "tlbwi"},
      {"SYNC", "sync"},                            {"NOP", "nop"},
      {"MOVE r2,r5", "addu $2,$5,$0"},             {"DMOVE r2,r5", "daddu $2,$5,$0"},
  };
  // clang-format on
  // clang-format off
  const Pair vr5400[] = {
      {"MOVN r2,r3,r4", "movn $2,$3,$4"},          {"MOVF r2,r3,1", "movf $2,$3,$fcc1"},
      {"MOVT.D f2,f4,7", "movt.d $f2,$f4,$fcc7"},  {"MOVZ.S f1,f2,r3", "movz.s $f1,$f2,$3"},
      {"MADD.D f0,f2,f4,f6", "madd.d $f0,$f2,$f4,$f6"},
      {"LWXC1 f2,r3(r4)", "lwxc1 $f2,$3($4)"},     {"SDXC1 f2,r3(r4)", "sdxc1 $f2,$3($4)"},
      {"PREFX 4,r3(r4)", "prefx 4,$3($4)"},        {"PREF 1,20(r4)", "pref 1,32($4)"},
      {"C.EQ.D 2,f4,f6", "c.eq.d $fcc2,$f4,$f6"},  {"BC1F 3,40", "bc1f $fcc3,@"},
      {"RECIP.S f1,f2", "recip.s $f1,$f2"},        {"MACC r3,r1,r2", "macc $3,$1,$2"},
      {"MULHIU r3,r1,r2", "mulhiu $3,$1,$2"},      {"ROR r2,r3,5", "ror $2,$3,5"},
      {"DRORV r2,r3,r4", "drorv $2,$3,$4"},        {"ADD.OB f0,f2,f1", "add.ob $f0,$f2,$f1"},
      {"SUB.OB f0,f2,1F", "sub.ob $f0,$f2,31"},    {"MUL.OB f0,f2,f1[3]", "mul.ob $f0,$f2,$f1[3]"},
      {"C.LT.OB f2,f3[4]", "c.lt.ob $f2,$f3[4]"},  {"ALNI.OB f1,f2,f3,5", "alni.ob $f1,$f2,$f3,5"},
      {"RACH.OB f4", "rach.ob $f4"},               {"DBREAK", "dbreak"},
      {"MFPC r2,1", "mfpc $2,1"},
  };
  // clang-format on
  for (const auto& [group, arch] :
       {std::pair{std::span<const Pair>(vr4300), "vr4300"}, std::pair{std::span<const Pair>(vr5400), "vr5400"}}) {
    std::vector<std::string> gnuLines;
    for (const Pair& p : group) {
      std::string line = p.gnu;
      if (const auto at = line.find('@'); at != std::string::npos) {
        line.replace(at, 1, ".+" + std::to_string(0x40 - 4 * static_cast<int>(gnuLines.size())));
      }
      gnuLines.push_back(line);
    }
    const auto words = test::GnuAssemble(gnuLines, arch);
    // Stops the test before words is indexed past its end if too few came back. Extra words at the
    // end are left alone by the loop below.
    ASSERT_GE(words.size(), group.size()) << arch;  // the section may be padded
    for (std::size_t i = 0; i < group.size(); ++i) {
      // Line i and word i belong together only while each GNU line gives exactly one word; a line
      // that expanded to two would shift the rest.
      EXPECT_EQ(Assemble(group[i].ours, 4 * static_cast<std::uint32_t>(i)), words[i])
          << group[i].ours << " vs " << group[i].gnu;
    }
  }
}

}  // namespace
}  // namespace melotax
