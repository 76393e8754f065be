// The whole portable debugger as melotax-script installs it, against the
// simulated board with the demo program: what the code pane shows after L,
// after a stop at a breakpoint, after paging, the view history and the
// switch to the mixed view, and the run keys. Rows of the code pane carry
// melotax-script's bar marks (P PC bar 0x60, B breakpoint row 0x0F,
// M marker bar, C current line).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tests/debug/board_script_fixture.h"
#include "tests/link/board_process.h"

namespace melotax {
namespace {

struct ScriptOutput {
  std::string codePane;
  std::string commandPane;
};

class DebuggerScript : public BoardScriptFixture {
 protected:
  // By default the sources are found through -SD, as a user whose build tree
  // lies elsewhere would name them.
  ScriptOutput Run(const std::string& keys, const std::string& program = {},
                   const std::string& options = "'-SD" MELOTAX_DEMO_SOURCE_DIR ";" MELOTAX_KIT_SOURCE_DIR "'") {
    std::ofstream(directory_ / "keys.txt", std::ios::binary) << "L " << (program.empty() ? Elf() : program) << "\n"
                                                             << keys;
    const std::string command =
        "cd '" + directory_.string() + "' && VOZUZO_COM1=tcp:127.0.0.1:" + std::to_string(board_->port()) + " '" +
        MELOTAX_SCRIPT_PROGRAM + "' --code --attrs --rows 20 -COM1:3 " + options + " < keys.txt";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const std::string codeMark = "--- code pane\n";
    const std::string commandMark = "--- command pane\n";
    const std::size_t codeAt = output.find(codeMark);
    const std::size_t commandAt = output.find(commandMark);
    if (codeAt == std::string::npos || commandAt == std::string::npos) return {{}, output};
    return {output.substr(codeAt + codeMark.size(), commandAt - codeAt - codeMark.size()),
            output.substr(commandAt + commandMark.size())};
  }

  std::string Elf() const { return GetParam() ? MELOTAX_DEMO_EL : MELOTAX_DEMO_EB; }
};

// The code pane's first row.
std::string FirstRow(const std::string& pane) { return pane.substr(0, pane.find('\n')); }

TEST_P(DebuggerScript, LoadShowsTheEntryInSourceWithThePcBar) {
  const ScriptOutput out = Run("");
  // _start's first line is the entry, where L leaves the PC.
  EXPECT_NE(out.codePane.find("\nP 0010|"), std::string::npos) << out.codePane;
  EXPECT_NE(out.codePane.find("__stack_top"), std::string::npos) << out.codePane;
  EXPECT_NE(out.commandPane.find("\nComplete\n"), std::string::npos) << out.commandPane;
  // Nothing the code pane drew before the first sizing stays above the banner.
  EXPECT_EQ(out.commandPane.rfind(" MELOTAX ", 0), 0u) << out.commandPane;
}

TEST_P(DebuggerScript, TheDisassemblyAfterLoadHasThePcAtTheEntry) {
  const ScriptOutput out = Run("{F3}");
  EXPECT_NE(out.codePane.find("\nP 80010000 "), std::string::npos) << out.codePane;
}

TEST_P(DebuggerScript, ASecondLoadForgetsTheViewOfTheFirstProgram) {
  const std::string spin = GetParam() ? MELOTAX_SPIN_EL : MELOTAX_SPIN_EB;
  const ScriptOutput out = Run("BP main\nG,/W\nL " + spin + "\n{SHIFT-PGDN}");
  // The view history went with the old program: going back stays at the entry.
  EXPECT_NE(out.codePane.find("\nP 0010|"), std::string::npos) << out.codePane;
  EXPECT_EQ(out.codePane.find("int main(void)"), std::string::npos) << out.codePane;
}

TEST_P(DebuggerScript, StopAtMainShowsItsLineWithThePcBarAndTheBreakRow) {
  const ScriptOutput out = Run("BP main\nBP .main+4\nG,/W\n");
  EXPECT_NE(out.codePane.find("\nP 0028|{\n"), std::string::npos) << out.codePane;
  EXPECT_NE(out.codePane.find("\nB 0032|    stock_shop(&stock);\n"), std::string::npos) << out.codePane;
  EXPECT_NE(out.commandPane.find("\nmain:   ADDIU   r29,r29,-28\n"), std::string::npos) << out.commandPane;
}

// Sources lying beside the program are found without a search path, also
// when the program was named relative to the directory the debugger started in.
TEST_P(DebuggerScript, SourcesBesideTheProgramAreFound) {
  const std::filesystem::path beside = directory_ / "shop";
  std::filesystem::create_directory(beside);
  std::filesystem::copy_file(Elf(), beside / "demo.elf");
  std::filesystem::copy_file(MELOTAX_DEMO_SOURCE_DIR "/main.c", beside / "main.c");
  const ScriptOutput out = Run("BP main\nG,/W\n", "shop/demo.elf", "");
  EXPECT_NE(out.codePane.find("\nP 0028|{\n"), std::string::npos) << out.codePane;
  EXPECT_NE(out.codePane.find("\n  0027|int main(void)\n"), std::string::npos) << out.codePane;
}

// A line without a file names a line of the file the code window shows.
TEST_P(DebuggerScript, ALineWithoutAFileIsInTheCodeWindowsFile) {
  const ScriptOutput out = Run("BP main\nG,/W\nBP .32\n");
  EXPECT_NE(out.codePane.find("\nB 0032|    stock_shop(&stock);\n"), std::string::npos) << out.codePane;
}

TEST_P(DebuggerScript, MixedViewInterleavesLabelSourceAndInstructions) {
  const ScriptOutput out = Run("BP main\nG,/W\n{F3}");
  EXPECT_EQ(out.codePane.find("  main:\n  0028|{\nP 80010690 27BDFFD8    ADDIU r29,r29,-28\n"), 0u) << out.codePane;
  EXPECT_NE(out.codePane.find("\n  0029|    int takings = 0;\n  800106A0 "), std::string::npos) << out.codePane;
}

TEST_P(DebuggerScript, PagingWithTheCodeFocusMovesThePane) {
  const ScriptOutput out = Run("BP main\nG,/W\n{HOME}{PGDN}");
  EXPECT_EQ(FirstRow(out.codePane), "C 0038|        print_order(&todays_orders[i], result, charged);") << out.codePane;
}

TEST_P(DebuggerScript, TheViewHistoryGoesBackAndForthBetweenStops) {
  const ScriptOutput back = Run("BP main\nBP take_order\nG,/W\nG,/W\n{SHIFT-PGDN}");
  EXPECT_NE(back.codePane.find("\nM 0028|{\n"), std::string::npos) << back.codePane;
  const ScriptOutput forward = Run("BP main\nBP take_order\nG,/W\nG,/W\n{SHIFT-PGDN}{SHIFT-PGUP}");
  EXPECT_NE(forward.codePane.find("take_order(struct inventory *stock"), std::string::npos) << forward.codePane;
  EXPECT_NE(forward.codePane.find("\nP 0022|{\n"), std::string::npos) << forward.codePane;
}

// F10 steps over a line, F8 traces one; a stepped program stops at once, so
// the pane shows the new line when the keys end.
TEST_P(DebuggerScript, RunKeysStepBySourceLines) {
  const ScriptOutput out = Run("BP main\nG,/W\n{F10}{F8}");
  EXPECT_NE(out.codePane.find("\nP 0031|    orvan_puts(\"MELOTAX demo shop\\r\");\n"), std::string::npos)
      << out.codePane;
}

// The register commands against the board's registers and TLB.
TEST_P(DebuggerScript, RShowsTheGeneralRegistersWithThePcOfTheEntry) {
  const ScriptOutput out = Run("R\n");
  EXPECT_NE(out.commandPane.find("\n       R0 / R8  R1 / R9"), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\nR 0- 7:00000000 "), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\n    PC:80010000"), std::string::npos) << out.commandPane;
}

TEST_P(DebuggerScript, RegisterEditsReachTheBoardAndReadBack) {
  // R T0 prompts for R8 and goes on with R9 until '.'; the statement form
  // sets a register without a prompt.
  const ScriptOutput out = Run("R T0\n1234abcd\n\n.\n_R10=55AA\n_PC=80010004\nR\n");
  EXPECT_NE(out.commandPane.find("\nR8  =(dec)          0   (hex)00000000   1234abcd"), std::string::npos)
      << out.commandPane;
  EXPECT_NE(out.commandPane.find("\nR9  =(dec)"), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\nR 8-15:1234ABCD 00000000 000055AA "), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\n    PC:80010004"), std::string::npos) << out.commandPane;
}

TEST_P(DebuggerScript, Cp0EditsReadBackFromTheBoard) {
  const ScriptOutput out = Run("CP0 COMPARE\n77\nCP0 COMPARE\n.\nCP0 CAUSE\n");
  EXPECT_NE(out.commandPane.find("\nCOMPARE = 00000077    ."), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\nCAUSE   = 00000000"), std::string::npos) << out.commandPane;
}

TEST_P(DebuggerScript, TlbEntriesWrittenShowAndNumbersStopAtThirtyOne) {
  const ScriptOutput out = Run("TLB 3=1FE000,80400012,1001F,1005F\nTLB 2,3\nTLB 40\n");
  const std::string entry = " 3 M:001FE000 HI:80400012(ASID:12) L0:0001001F(000400000) L1:0001005F(000401000)";
  EXPECT_NE(out.commandPane.find("\n " + entry), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\n  2 M:"), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\n 31 M:"), std::string::npos) << out.commandPane;
}

TEST_P(DebuggerScript, TlbWithoutArgumentsListsEveryEntry) {
  const ScriptOutput out = Run("TLB 31=,80400012\nTLB\n");
  EXPECT_NE(out.commandPane.find("\n 30 M:"), std::string::npos) << out.commandPane;
  EXPECT_NE(out.commandPane.find("\n 31 M:00000000 HI:80400012(ASID:12)"), std::string::npos) << out.commandPane;
}

TEST_P(DebuggerScript, TheStopReportPrintsTheRegisters) {
  const ScriptOutput out = Run("BP main\nG,/W\n");
  const std::size_t registers = out.commandPane.find("\n    PC:80010690");
  EXPECT_NE(registers, std::string::npos) << out.commandPane;
  EXPECT_LT(registers, out.commandPane.find("\nmain:   ADDIU   r29,r29,-28\n")) << out.commandPane;
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, DebuggerScript, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Little" : "Big"; });

}  // namespace
}  // namespace melotax
