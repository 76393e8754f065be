// The whole portable debugger as melotax-script installs it, against the
// simulated board with the demo program: what the code pane shows after L,
// after a stop at a breakpoint, after paging, the view history and the
// switch to the mixed view, and the run keys. Rows of the code pane carry
// melotax-script's bar marks (P PC bar 0x60, B breakpoint row 0x0F,
// M marker bar, C current line).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

class DebuggerScript : public ByteOrderBoardTest {
 protected:
  // The program (the demo unless named) loaded with L, then the keys. By
  // default the sources are found through -SD, as a user whose build tree
  // lies elsewhere would name them.
  ScriptRun Run(const std::string& keys, const std::string& program = {},
                const std::vector<std::string>& startup = {"-SD" + ProjectPath("target/demo") + ";" +
                                                           ProjectPath("target/kit")}) {
    const ScriptRun run =
        board().RunScript("L " + (program.empty() ? Elf() : program) + "\n" + keys,
                          {.rows = 20, .utf8 = false, .codePane = true, .attributes = true, .startup = startup});
    EXPECT_EQ(run.status, 0) << run.output;
    return run;
  }

  std::string Elf() const { return MipsProgram("demo", LittleEndian()); }
};

// The code pane's first row.
std::string FirstRow(const std::string& pane) { return pane.substr(0, pane.find('\n')); }

TEST_P(DebuggerScript, LoadShowsTheEntryInSourceWithThePcBar) {
  const ScriptRun out = Run("");
  // _start's first line is the entry, where L leaves the PC.
  EXPECT_NE(out.CodePane().find("\nP 0010|"), std::string::npos) << out.CodePane();
  EXPECT_NE(out.CodePane().find("__stack_top"), std::string::npos) << out.CodePane();
  EXPECT_NE(out.CommandPane().find("\nComplete\n"), std::string::npos) << out.CommandPane();
  // Nothing the code pane drew before the first sizing stays above the banner.
  EXPECT_EQ(out.CommandPane().rfind(" MELOTAX ", 0), 0u) << out.CommandPane();
}

TEST_P(DebuggerScript, TheDisassemblyAfterLoadHasThePcAtTheEntry) {
  const ScriptRun out = Run("{F3}");
  EXPECT_NE(out.CodePane().find("\nP 80010000 "), std::string::npos) << out.CodePane();
}

TEST_P(DebuggerScript, ASecondLoadForgetsTheViewOfTheFirstProgram) {
  const std::string spin = MipsProgram("spin", LittleEndian());
  const ScriptRun out = Run("BP main\nG,/W\nL " + spin + "\n{SHIFT-PGDN}");
  // The view history went with the old program: going back stays at the entry.
  EXPECT_NE(out.CodePane().find("\nP 0010|"), std::string::npos) << out.CodePane();
  EXPECT_EQ(out.CodePane().find("int main(void)"), std::string::npos) << out.CodePane();
}

TEST_P(DebuggerScript, StopAtMainShowsItsLineWithThePcBarAndTheBreakRow) {
  const ScriptRun out = Run("BP main\nBP .main+4\nG,/W\n");
  EXPECT_NE(out.CodePane().find("\nP 0028|{\n"), std::string::npos) << out.CodePane();
  EXPECT_NE(out.CodePane().find("\nB 0032|    stock_shop(&stock);\n"), std::string::npos) << out.CodePane();
  EXPECT_NE(out.CommandPane().find("\nmain:   ADDIU   r29,r29,-28\n"), std::string::npos) << out.CommandPane();
}

// Sources lying beside the program are found without a search path, also
// when the program was named relative to the directory the debugger started in.
TEST_P(DebuggerScript, SourcesBesideTheProgramAreFound) {
  const std::filesystem::path beside = board().directory() / "shop";
  std::filesystem::create_directory(beside);
  std::filesystem::copy_file(Elf(), beside / "demo.elf");
  std::filesystem::copy_file(ProjectPath("target/demo/main.c"), beside / "main.c");
  const ScriptRun out = Run("BP main\nG,/W\n", "shop/demo.elf", {});
  EXPECT_NE(out.CodePane().find("\nP 0028|{\n"), std::string::npos) << out.CodePane();
  EXPECT_NE(out.CodePane().find("\n  0027|int main(void)\n"), std::string::npos) << out.CodePane();
}

// A line without a file names a line of the file the code window shows.
TEST_P(DebuggerScript, ALineWithoutAFileIsInTheCodeWindowsFile) {
  const ScriptRun out = Run("BP main\nG,/W\nBP .32\n");
  EXPECT_NE(out.CodePane().find("\nB 0032|    stock_shop(&stock);\n"), std::string::npos) << out.CodePane();
}

TEST_P(DebuggerScript, MixedViewInterleavesLabelSourceAndInstructions) {
  const ScriptRun out = Run("BP main\nG,/W\n{F3}");
  EXPECT_EQ(out.CodePane().find("  main:\n  0028|{\nP 80010690 27BDFFD8    ADDIU r29,r29,-28\n"), 0u) << out.CodePane();
  EXPECT_NE(out.CodePane().find("\n  0029|    int takings = 0;\n  800106A0 "), std::string::npos) << out.CodePane();
}

TEST_P(DebuggerScript, PagingWithTheCodeFocusMovesThePane) {
  const ScriptRun out = Run("BP main\nG,/W\n{HOME}{PGDN}");
  EXPECT_EQ(FirstRow(out.CodePane()), "C 0038|        print_order(&todays_orders[i], result, charged);")
      << out.CodePane();
}

TEST_P(DebuggerScript, TheViewHistoryGoesBackAndForthBetweenStops) {
  const ScriptRun back = Run("BP main\nBP take_order\nG,/W\nG,/W\n{SHIFT-PGDN}");
  EXPECT_NE(back.CodePane().find("\nM 0028|{\n"), std::string::npos) << back.CodePane();
  const ScriptRun forward = Run("BP main\nBP take_order\nG,/W\nG,/W\n{SHIFT-PGDN}{SHIFT-PGUP}");
  EXPECT_NE(forward.CodePane().find("take_order(struct inventory *stock"), std::string::npos) << forward.CodePane();
  EXPECT_NE(forward.CodePane().find("\nP 0022|{\n"), std::string::npos) << forward.CodePane();
}

// Back in the view history to an earlier stop in another file: the marker
// bar shows where the PC was, and no row of that file takes the PC bar
// (print_order's line 36 is a line of main.c, too).
TEST_P(DebuggerScript, TheViewHistoryShowsThePcBarOnlyInTheFileThatHoldsThePc) {
  const ScriptRun out = Run("BP main\nBP print_order\nG,/W\nG,/W\n{SHIFT-PGDN}");
  EXPECT_NE(out.CodePane().find("\nM 0028|{\n"), std::string::npos) << out.CodePane();
  EXPECT_NE(out.CodePane().find("\n  0036|        int charged;\n"), std::string::npos) << out.CodePane();
  EXPECT_EQ(out.CodePane().find("\nP "), std::string::npos) << out.CodePane();
  const ScriptRun forward = Run("BP main\nBP print_order\nG,/W\nG,/W\n{SHIFT-PGDN}{SHIFT-PGUP}");
  EXPECT_NE(forward.CodePane().find("\nP 0036|{\n"), std::string::npos) << forward.CodePane();
}

// A step from a function key prints its stop report while the line editor
// waits; what is typed next goes behind a prompt of its own, whether the
// keys come from the keyboard or from a key replay file.
TEST_P(DebuggerScript, ACommandTypedAfterAKeyStepStandsOnItsOwnPromptLine) {
  const std::string report = "\n        SW      r31,24(r29)\n>? 1+2\n(int ) 3 (0x3)\n";
  const std::string start = "L " + Elf() + "\nBP main\nG,/W\n";
  const ScriptRun typed = board().RunScript(start + "{F3}{F10}? 1+2\n", {.rows = 20, .utf8 = false});
  EXPECT_NE(typed.output.find(report), std::string::npos) << typed.output;

  std::ofstream(board().directory() / "replay.key", std::ios::binary)
      << "L " << Elf() << "\r\nBP main\r\nG,/W\r\n*CODE 0,100,0\r\n*CODE 0,107,0\r\n? 1+2\r\n";
  const ScriptRun replayed = board().RunScript("", {.rows = 20, .utf8 = false, .startup = {"-KEYreplay.key"}});
  EXPECT_NE(replayed.output.find(report), std::string::npos) << replayed.output;
}

// F10 steps over a line, F8 traces one; a stepped program stops at once, so
// the pane shows the new line when the keys end.
TEST_P(DebuggerScript, RunKeysStepBySourceLines) {
  const ScriptRun out = Run("BP main\nG,/W\n{F10}{F8}");
  EXPECT_NE(out.CodePane().find("\nP 0031|    orvan_puts(\"MELOTAX demo shop\\r\");\n"), std::string::npos)
      << out.CodePane();
}

// The register commands against the board's registers and TLB.
TEST_P(DebuggerScript, RShowsTheGeneralRegistersWithThePcOfTheEntry) {
  const ScriptRun out = Run("R\n");
  EXPECT_NE(out.CommandPane().find("\n       R0 / R8  R1 / R9"), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\nR 0- 7:00000000 "), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\n    PC:80010000"), std::string::npos) << out.CommandPane();
}

TEST_P(DebuggerScript, RegisterEditsReachTheBoardAndReadBack) {
  // R T0 prompts for R8 and goes on with R9 until '.'; the statement form
  // sets a register without a prompt.
  const ScriptRun out = Run("R T0\n1234abcd\n\n.\n_R10=55AA\n_PC=80010004\nR\n");
  EXPECT_NE(out.CommandPane().find("\nR8  =(dec)          0   (hex)00000000   1234abcd"), std::string::npos)
      << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\nR9  =(dec)"), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\nR 8-15:1234ABCD 00000000 000055AA "), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\n    PC:80010004"), std::string::npos) << out.CommandPane();
}

TEST_P(DebuggerScript, Cp0EditsReadBackFromTheBoard) {
  const ScriptRun out = Run("CP0 COMPARE\n77\nCP0 COMPARE\n.\nCP0 CAUSE\n");
  EXPECT_NE(out.CommandPane().find("\nCOMPARE = 00000077    ."), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\nCAUSE   = 00000000"), std::string::npos) << out.CommandPane();
}

TEST_P(DebuggerScript, TlbEntriesWrittenShowAndNumbersStopAtThirtyOne) {
  const ScriptRun out = Run("TLB 3=1FE000,80400012,1001F,1005F\nTLB 2,3\nTLB 40\n");
  const std::string entry = " 3 M:001FE000 HI:80400012(ASID:12) L0:0001001F(000400000) L1:0001005F(000401000)";
  EXPECT_NE(out.CommandPane().find("\n " + entry), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\n  2 M:"), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\n 31 M:"), std::string::npos) << out.CommandPane();
}

TEST_P(DebuggerScript, TlbWithoutArgumentsListsEveryEntry) {
  const ScriptRun out = Run("TLB 31=ENTRYHI=80400012\nTLB\n");
  EXPECT_NE(out.CommandPane().find("\n 30 M:"), std::string::npos) << out.CommandPane();
  EXPECT_NE(out.CommandPane().find("\n 31 M:00000000 HI:80400012(ASID:12)"), std::string::npos) << out.CommandPane();
}

TEST_P(DebuggerScript, TheStopReportPrintsTheRegisters) {
  const ScriptRun out = Run("BP main\nG,/W\n");
  const std::size_t registers = out.CommandPane().find("\n    PC:80010690");
  EXPECT_NE(registers, std::string::npos) << out.CommandPane();
  EXPECT_LT(registers, out.CommandPane().find("\nmain:   ADDIU   r29,r29,-28\n")) << out.CommandPane();
}

// The banner prints the monitor's whole version reply: product, ROM version
// and the board's details.
TEST_P(DebuggerScript, TheBannerShowsTheMonitorsWholeVersion) {
  const std::string out = board().RunScript("").output;
  const std::string order = LittleEndian() ? "little-endian" : "big-endian";
  EXPECT_EQ(
      out.rfind(" MELOTAX  VR4300 source-level debugger\nVR4300 simulated board\nROM: MELOTAX board monitor 1.0 (" +
                    order + ", 8192 KB RAM at 00000000)\n",
                0),
      0u)
      << out;
}

// The stop report's disassembly line carries the same symbol notes as every
// other listing: the call in the counter's main names the function it calls.
TEST_P(DebuggerScript, TheStopReportNotesTheSymbolOfACallTarget) {
  const ScriptRun out = Run("BP main+18\nG,/W\nUX main+18,main+18\n", MipsProgram("counter", LittleEndian()));
  const std::string pane = out.CommandPane();
  const std::size_t go = pane.find(">G,/W\n");
  ASSERT_NE(go, std::string::npos) << pane;
  const std::size_t call = pane.find("JAL", go);
  ASSERT_NE(call, std::string::npos) << pane;
  const std::string report = pane.substr(call, pane.find('\n', call) - call);
  EXPECT_NE(report.find(" orvan_puts"), std::string::npos) << pane;
  // UX lists the same instruction with the same note.
  const std::size_t listed = pane.find("JAL", pane.find(">UX main+18"));
  ASSERT_NE(listed, std::string::npos) << pane;
  EXPECT_NE(pane.substr(listed, pane.find('\n', listed) - listed).find(" orvan_puts"), std::string::npos) << pane;
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, DebuggerScript, ::testing::Bool(), ByteOrderName);

}  // namespace
}  // namespace melotax::test
