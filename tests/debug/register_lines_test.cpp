// The register, TLB and FPU display lines over a register image set by hand.
#include "debug/registers/register_lines.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "access/register_image.h"
#include "debug/memory/float_text.h"
#include "debug/registers/register_commands.h"
#include "debug/registers/register_table.h"
#include "debug/registers/register_window.h"
#include "debug/run/run_control.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"

namespace melotax {
namespace {

// STATUS takes two rows, 46 and 47, because its bits do not fit on one line; CAUSE therefore
// starts at 48.
constexpr int kStatusRow = 46;
constexpr int kStatusLowRow = 47;
constexpr int kCauseRow = 48;

class RegisterLines : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterImage = {};
    FpuImage = {};
    RegViewOptions = 0;
  }
  void TearDown() override { RegViewOptions = 0; }
};

// The 61 rows are 35 general ones (R0 to R31, PC, LO and HI) and 26 for CP0. Other tests use fixed
// row numbers, so a row added or moved here shifts them too.
TEST_F(RegisterLines, TheTableHasItsRowsInOrder) {
  EXPECT_EQ(RegisterTable().size(), 61u);
  EXPECT_STREQ(RegisterRowAt(kRowPc).name, "PC");
  EXPECT_STREQ(RegisterRowAt(kRowLo).name, "LO");
  EXPECT_STREQ(RegisterRowAt(kGeneralRowCount).name, "INDEX");
  EXPECT_STREQ(RegisterRowAt(kStatusRow).name, "STATUS");
  EXPECT_STREQ(RegisterRowAt(kStatusLowRow).name, "");
  EXPECT_STREQ(RegisterRowAt(kRegisterRowCount - 1).name, "EEPC");
  EXPECT_EQ(RegisterRowAt(0).kind, RegisterKind::ReadOnly);
  // Both STATUS rows show the one register.
  EXPECT_EQ(&RegisterRowAt(kStatusRow).Low(), &RegisterRowAt(kStatusLowRow).Low());
  // The addresses are compared, not the values: a row refers to the image itself, so a write
  // through Low() changes CP0 register 12 directly.
  EXPECT_EQ(&RegisterRowAt(kStatusRow).Low(), &RegisterImage.cp0Low[12]);
  EXPECT_EQ(RegisterRowAt(kRowPc).LinkNumber(), LumRegisterNumberOfSlot(kSlotPc));
}

struct Lookup {
  const char* text;
  int row;
};

// A name must match as a whole word, in either case, and ends at a blank, comma or equals sign:
// "PC=1" is found, "T0T" and "R3X" are not. A bare number such as 12 means the CP0 register, here
// STATUS.
TEST_F(RegisterLines, NamesAndAliasesFindTheirRows) {
  // clang-format off
  const Lookup cases[] = {
      {"t0", 8},   {"R8", 8},      {"r31", 31},     {"ra", 31},      {"PC=1", kRowPc}, {"sp,", 29},
      {"hi", 33},  {"STATUS", 46}, {"12", 46},      {"cause", 48},   {"EEPC", 60},     {"ENTRYLO0 ", 37},
      {"R3X", -1}, {"", -1},       {"T0T", -1},     {"XCONTEXT", 55},
  };
  // clang-format on
  for (const Lookup& c : cases) EXPECT_EQ(FindRegisterRow(c.text, nullptr), c.row) << c.text;
  // The end pointer stops right behind the name, before the blank, so the caller can go on parsing
  // the assignment from there.
  const char* end = nullptr;
  ASSERT_EQ(FindRegisterRow("pc = 5", &end), kRowPc);
  EXPECT_STREQ(end, " = 5");
}

TEST_F(RegisterLines, RWithoutArgumentsShowsFourLinesOfEight) {
  // Each register holds 0x100 plus its own number, so a value printed in the wrong column shows at
  // once. R0 gets 0x100 as well, since the text prints the image as it stands.
  for (std::size_t i = 0; i < 32; ++i) RegisterImage.low[i] = static_cast<std::uint32_t>(0x100 + i);
  RegisterImage.pc() = 0x80010690;
  RegisterImage.low[kSlotLo] = 0x11;
  RegisterImage.low[kSlotHi] = 0x22;
  EXPECT_EQ(GeneralRegistersText(),
            "\n       R0 / R8  R1 / R9  R2 /R10  R3 /R11  R4 /R12  R5 /R13  R6 /R14  R7 /R15"
            "\n       R16/R24  R17/R25  R18/R26  R19/R27  R20/R28  R21/R29  R22/R30  R23/R31"
            "\nR 0- 7:00000100 00000101 00000102 00000103 00000104 00000105 00000106 00000107 "
            "\nR 8-15:00000108 00000109 0000010A 0000010B 0000010C 0000010D 0000010E 0000010F "
            "\nR16-23:00000110 00000111 00000112 00000113 00000114 00000115 00000116 00000117 "
            "\nR24-31:00000118 00000119 0000011A 0000011B 0000011C 0000011D 0000011E 0000011F "
            "\n    PC:80010690"
            "\n    LO:00000011       HI:00000022");
}

TEST_F(RegisterLines, TheSixtyFourBitViewShowsTwoRegistersALine) {
  RegViewOptions = RegView64;
  RegisterImage.low[2] = 0x80000000;
  RegisterImage.high[2] = 0xFFFFFFFF;
  RegisterImage.pc() = 0x80010000;
  const std::string text = GeneralRegistersText();
  // Searching backwards from position 0 can only match at the start, so this tests a prefix.
  EXPECT_EQ(
      text.rfind("\n R0      = 0000000000000000   R1      = 0000000000000000  \n R2(v0)  = FFFFFFFF80000000  ", 0), 0u)
      << text;
  // PC keeps its eight digits in the 64-bit view, while LO and HI widen to sixteen.
  EXPECT_NE(text.find("\n PC      = 80010000\n LO      = 0000000000000000   HI      = 0000000000000000"),
            std::string::npos);
}

struct LineCase {
  int row;
  std::uint32_t low;
  std::uint32_t high;
  std::uint16_t options;
  const char* line;
};

TEST_F(RegisterLines, OneRegisterLineHasLabelValueAndFields) {
  // The values are picked so that the fields can be worked out by hand. CAUSE 0x24 shifted right
  // by two is 9, the breakpoint code; 23 << 2 is 0x5C, which with bits 31 and 10 gives 8000045C,
  // so BD is 1 and the lowest IP bit is set. In STATUS, 0x34 at the top gives C:0011 and FR:1; the
  // low byte 0x13 gives KSU:10, EXL:1 and IE:1.
  const LineCase cases[] = {
      {8, 0x1234, 0, 0, " R8(t0)  = 00001234  "},
      {kRowPc, 0x80001000, 0, 0, " PC      = 80001000  "},
      {kRowPc, 0x80001000, 0, RegView64, " PC      =         80001000  "},
      {29, 0x80007FF0, 0xFFFFFFFF, RegView64, " R29(sp) = FFFFFFFF80007FF0  "},
      {kGeneralRowCount, 3, 0, 0, "INDEX(0)        = 00000003  "},
      {kCauseRow, 0x24, 0, 0, "CAUSE(13)       = 00000024   BD:0 CE:0 IP:000000 SW:00 EXC:9(Bp)"},
      {kCauseRow, 0x80000400 | (23u << 2), 0, 0, "CAUSE(13)       = 8000045C   BD:1 CE:0 IP:000001 SW:00 EXC:23(WAT)"},
      {kStatusRow, 0x34000001, 0, 0, "STATUS(12)      = 34000001   C:0011 FR:1 BEV:0 TS:0 SR:0 CH:0 CE:0 DE:0"},
      {kStatusLowRow, 0x3400FF13, 0, 0,
       "                =            IM:11111111 KX:0 SX:0 UX:0 KSU:10 ERL:0 EXL:1 IE:1"},
      {kStatusLowRow, 0x1, 0, RegView64,
       "                =                    IM:00000000 KX:0 SX:0 UX:0 KSU:00 ERL:0 EXL:0 IE:1"},
  };
  for (const LineCase& c : cases) {
    // The options are set anew for each case because the line is built from the global: the 64-bit
    // view widens the value column, even for PC and the second STATUS row, which fill it with
    // blanks.
    RegViewOptions = c.options;
    RegisterRowAt(c.row).Low() = c.low;
    RegisterRowAt(c.row).High() = c.high;
    EXPECT_EQ(RegisterLine(c.row, LineSide::Task), c.line) << c.row;
  }
  RegViewOptions = 0;
  RegisterRowAt(8).Low() = 1;
  // The window form drops the equals sign but keeps its place blank, so the columns stay where
  // they are.
  EXPECT_EQ(RegisterLine(8, LineSide::Window), " R8(t0)          00000001  ");
}

TEST_F(RegisterLines, Cp0ListingHasALinePerRow) {
  const std::string text = Cp0RegistersText();
  // Each row starts with its own newline, so counting newlines counts rows, the second STATUS row
  // included.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kCp0RowCount);
  EXPECT_EQ(text.rfind("\nINDEX(0)        = 00000000  \nRANDOM(1)       = 00000000  ", 0), 0u) << text;
}

// The number in brackets is the physical address: the page frame number starts at bit 6 and counts
// 4 KB pages. 0x1001F >> 6 is 0x400, which gives 000400000; 0x1005F >> 6 is 0x401, which gives
// 000401000. The ASID is the low byte of EntryHi.
TEST_F(RegisterLines, ATlbLineShowsTheFieldsAndPageNumbers) {
  TlbRecord entry;
  entry.index = 5;
  entry.pageMask = 0x1FE000;
  entry.entryHi = 0x80400012;
  entry.entryLo0 = 0x0001001F;
  entry.entryLo1 = 0x0001005F;
  EXPECT_EQ(TlbLine(entry, LineSide::Task),
            "\n  5 M:001FE000 HI:80400012(ASID:12) L0:0001001F(000400000) L1:0001005F(000401000)");
  EXPECT_EQ(TlbLine(entry, LineSide::Window).rfind(" TLB 5 M:001FE000", 0), 0u);
}

TEST_F(RegisterLines, Fcr31LineSpellsItsBits) {
  FpuImage.fcr31 = (1u << 24) | (1u << 17) | (1u << 16) | (1u << 12) | (1u << 9) | (1u << 2) | 3;
  EXPECT_EQ(FpuLine(0, LineSide::Task), " FCR31 = 01031207  FS:1 C:0 EV___I __O__ ____I RM=11");
  EXPECT_EQ(FpuLine(0, LineSide::Window).rfind(" FCR31 01031207", 0), 0u);
}

TEST_F(RegisterLines, FpuRegistersAreSinglesPairsOrDoubles) {
  SetFpuValue(0, 1.5);
  EXPECT_EQ(FpuImage.fpr[0], 0x3FC00000u);
  EXPECT_EQ(FpuLine(1, LineSide::Task), " F0 = " + FormatDouble(1.5, 6));
  EXPECT_EQ(FpuLineCount(), 33);
  // FR clear with the double option: sixteen even/odd pairs.
  RegViewOptions = RegViewFpuDouble;
  EXPECT_EQ(FpuLineCount(), 17);
  SetFpuValue(2, 0.25);
  // A double in a pair has its low word in the even register and its high word in the odd one:
  // 0.25 is 3FD00000 00000000, so F2 is zero and F3 holds 3FD00000.
  EXPECT_EQ(FpuImage.fpr[2], 0u);
  EXPECT_EQ(FpuImage.fpr[3], 0x3FD00000u);
  EXPECT_EQ(FpuLine(2, LineSide::Task), " F2 = " + FormatDouble(0.25, 15));
  EXPECT_EQ(FpuLine(16, LineSide::Task).rfind(" F30= ", 0), 0u);
  // FR set: 64-bit registers, one each.
  RegisterImage.cp0Low[12] = 1u << 26;
  EXPECT_EQ(FpuLineCount(), 33);
  SetFpuValue(1, -2.0);
  EXPECT_EQ(FpuImage.fpr[1], 0xC000000000000000u);
  EXPECT_EQ(FpuLine(2, LineSide::Window), " F1  " + FormatDouble(-2.0, 15));
}

// Blanks around the digits are allowed. A seventeenth digit, a letter outside A to F and empty
// text give no value rather than a cut or zero one.
TEST_F(RegisterLines, Hex64TakesUpToSixteenDigits) {
  EXPECT_EQ(ParseHex64("80001000"), 0x80001000u);
  EXPECT_EQ(ParseHex64(" ffffffff80001000 "), 0xFFFFFFFF80001000u);
  EXPECT_FALSE(ParseHex64("1ffffffff80001000"));
  EXPECT_FALSE(ParseHex64("12G"));
  EXPECT_FALSE(ParseHex64(""));
}

// Each optional section begins with a title line: CP0 takes 1 + 26 lines and the FPU 1 + 33. A
// section that is switched off has the start -1 and takes no lines.
TEST_F(RegisterLines, TheWindowHasSectionsByOption) {
  EXPECT_EQ(CountRegisterLines(), 35);
  RegViewOptions = RegViewCp0 | RegViewFpu;
  const RegisterSections sections = RegisterSectionStarts();
  EXPECT_EQ(sections.cp0, 35);
  EXPECT_EQ(sections.tlb, -1);
  EXPECT_EQ(sections.fpu, 35 + 27);
  EXPECT_EQ(CountRegisterLines(), 35 + 27 + 34);
  const RegisterColumnSources sources;
  // The title's own line comes back empty here, so the first CP0 register is at 36.
  EXPECT_EQ(GetRegisterLine(35, sources), "");
  EXPECT_EQ(GetRegisterLine(36, sources).rfind(" INDEX(0)        00000000", 0), 0u);
  EXPECT_EQ(GetRegisterLine(sections.fpu + 1, sources).rfind(" FCR31 ", 0), 0u);
}

TEST_F(RegisterLines, WindowColumnsShowDecimalMemoryAndSymbol) {
  RegisterImage.low[4] = 0xFFFFFFFE;
  RegViewOptions = RegViewDecimal | RegViewMemoryAt | RegViewSymbol;
  RegisterColumnSources sources;
  sources.wordAt = [](std::uint32_t address) { return address == 0xFFFFFFFE ? 7u : 0u; };
  sources.symbolAt = [](std::uint32_t address) { return address == 0xFFFFFFFE ? std::string("top") : std::string(); };
  EXPECT_EQ(GetRegisterLine(4, sources), " R4(a0)          FFFFFFFE  (         -2) *[00000007](          7) top");
}

TEST_F(RegisterLines, TheWindowMarksTheRegistersThatChangedSinceItLastTookThem) {
  RegViewOptions = RegViewCp0;
  // The first call takes the values to compare with; without it the marks would depend on what
  // earlier tests left behind.
  NoteRegisterValues();
  RegisterImage.low[3] = 0x1234;
  RegisterImage.pc() += 4;
  RegisterImage.cp0Low[12] ^= 1;  // STATUS: both of its rows
  NoteRegisterValues();
  std::vector<int> marked;
  for (int line = 0; line < CountRegisterLines(); ++line)
    if (RegisterLineChanged(line)) marked.push_back(line);
  // Skips the section's title and counts from its first row: 35 + 1 + (46 - 35) = 47. Both STATUS
  // rows are marked, as they share one register.
  const int status = RegisterSectionStarts().cp0 + 1 + (kStatusRow - kGeneralRowCount);
  EXPECT_EQ(marked, (std::vector<int>{3, kRowPc, status, status + 1}));
  NoteRegisterValues();
  EXPECT_TRUE(RegisterLineChanged(3)) << "the same values again keep the marks of the last change";
  // A new change replaces the old marks as a whole: R4 gets one and R3 loses its own.
  RegisterImage.low[4] = 1;
  NoteRegisterValues();
  EXPECT_FALSE(RegisterLineChanged(3));
  EXPECT_TRUE(RegisterLineChanged(4));
  EXPECT_FALSE(RegisterLineChanged(RegisterSectionStarts().cp0)) << "a title line is never marked";
}

TEST_F(RegisterLines, WindowQuickEditsChangeGeneralRegistersOnly) {
  RegisterImage.low[5] = 41;
  // The result is 1 when the register was changed and 0 when the line refuses the action. R5 goes
  // from 41 to 42, back to 41, then to 0.
  EXPECT_EQ(RegisterWindowCommand(RegisterWindowAction::Increment, 5), 1);
  EXPECT_EQ(RegisterImage.low[5], 42u);
  EXPECT_EQ(RegisterWindowCommand(RegisterWindowAction::Decrement, 5), 1);
  EXPECT_EQ(RegisterWindowCommand(RegisterWindowAction::Zero, 5), 1);
  EXPECT_EQ(RegisterImage.low[5], 0u);
  EXPECT_EQ(RegisterWindowCommand(RegisterWindowAction::Zero, 0), 0) << "R0 cannot be changed";
  RegViewOptions = RegViewCp0;
  const int cp0 = RegisterSectionStarts().cp0;
  EXPECT_EQ(RegisterWindowCommand(RegisterWindowAction::Zero, cp0 + 1), 0) << "CP0 rows have no quick edits";
  EXPECT_EQ(RegisterWindowCommand(RegisterWindowAction::Edit, cp0), 0) << "a title line has no register";
  EXPECT_EQ(RegisterWindowCommand(RegisterWindowAction::Edit, CountRegisterLines()), 0);
}

TEST_F(RegisterLines, TheTlbIsNotReadWhileTheTargetRuns) {
  RegViewOptions = RegViewTlb;
  // The fixture does not reset the run state, so the test keeps the old one and puts it back at
  // the end.
  const std::uint16_t saved = TargetRunState;
  TargetRunState = RunStateRunning;
  const RegisterSections sections = RegisterSectionStarts();
  // Lines keep their number and get dashes instead of values, so the section has the same length
  // whether the target runs or not.
  EXPECT_EQ(GetRegisterLine(sections.tlb + 1, RegisterColumnSources()), " TLB 0 ----------");
  EXPECT_EQ(GetRegisterLine(sections.tlb + 32, RegisterColumnSources()), " TLB31 ----------");
  EXPECT_EQ(TargetColumnSources().wordAt(0x80000000), 0xFFFFFFFFu) << "a window never waits for the target";
  EXPECT_EQ(TargetColumnSources().symbolAt(0x80000000), "");
  TargetRunState = saved;
}

struct FpuAssignment {
  const char* text;
  bool accepted;
};

// The FPU command's assignments change the debugger's own copy only.
TEST_F(RegisterLines, FpuAssignmentsSetTheCopy) {
  RegViewOptions = RegViewFpu;
  const FpuAssignment cases[] = {
      {"FCR31=01000003", true}, {"F2=1.5", true}, {"f 4 = -2", true}, {"F32=1", false},
      {"FCR31=1x", false},      {"F2", false},    {"G2=1", false},
  };
  // ErrorFlag is cleared before each command, as a refusal would otherwise count against the next
  // case. The text is copied because ParseCursor needs a writable buffer.
  for (const FpuAssignment& c : cases) {
    char line[64];
    std::snprintf(line, sizeof line, "%s", c.text);
    ParseCursor = line;
    ErrorFlag = 0;
    FpuCommand();
    EXPECT_EQ(ErrorFlag == 0, c.accepted) << c.text;
  }
  ErrorFlag = 0;
  // Still the first case's value: "FCR31=1x" was refused as a whole and did not leave a 1 behind.
  EXPECT_EQ(FpuImage.fcr31, 0x01000003u);
  EXPECT_EQ(FpuImage.fpr[2], 0x3FC00000u);
  EXPECT_EQ(FpuImage.fpr[4], 0xC0000000u);
}

}  // namespace
}  // namespace melotax
