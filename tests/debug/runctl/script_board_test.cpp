// melotax-script itself against the simulated board: the demo program loaded
// with L, a breakpoint on main by name, waited runs, steps and the list.
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

class ScriptOnBoard : public ByteOrderBoardTest {
 protected:
  // The command pane after the keys, as melotax-script prints it.
  std::string Run(const std::string& keys) {
    const ScriptRun run = board().RunScript(keys, {.utf8 = false});
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  }

  std::string Elf() const { return MipsProgram("demo", LittleEndian()); }
};

TEST_P(ScriptOnBoard, BreakAtMainStepAndPassCount) {
  const std::string output = Run("L " + Elf() + "\nBP main\nBP take_order,3\nG,/W\nP\nT\nBP\nG,/W\n");
  // L leaves the code pane in source view (the demo has line information),
  // so the steps go by lines and the list names lines.
  // Each stop report ends with the registers, then the instruction at the PC.
  const std::size_t atMain = output.find(
      "\n    PC:80010690\n    LO:00000000       HI:00000000\n"
      "main:   ADDIU   r29,r29,-28\n>P\n>T\n>BP\n");
  ASSERT_NE(atMain, std::string::npos) << output;
  EXPECT_NE(output.find("NO E/D Address        Pass                  Command\n"
                        " 1  E  MAIN.C:28         1 main            :\n"
                        " 2  E  ORDERS.C:22       3 take_order      :\n",
                        atMain),
            std::string::npos)
      << output;
  // The third call of take_order: the pass count ran down to the stop.
  EXPECT_NE(output.find("\ntake_order:     ADDIU   r29,r29,-20\n>", atMain), std::string::npos) << output;
  EXPECT_NE(output.find("\n    PC:80010C60\n", atMain), std::string::npos) << output;
}

// A plain G returns to the prompt while the endless loop runs; the stop that
// ESC asks for comes later and is found by the caret's poll at the prompt.
TEST_P(ScriptOnBoard, FreeRunStopIsReportedAtThePromptAfterwards) {
  const std::string spin = MipsProgram("spin", LittleEndian());
  // With system calls on (L turns them on at orvan_syscall) G waits for the stop.
  const std::string output = Run("L " + spin + "\nSYSC OFF\nG\nESC\n");
  const std::size_t esc = output.find(">ESC\n");
  ASSERT_NE(esc, std::string::npos) << output;
  EXPECT_EQ(output.find(">G\n>ESC\n"), esc - 3) << "G itself reports nothing: " << output;
  // The report: the disassembly line at the PC, then the prompt.
  const std::size_t report = output.find("\n        ", esc);
  ASSERT_NE(report, std::string::npos) << output;
  EXPECT_NE(output.find("\n>", report), std::string::npos) << output;
}

// Memory writes to a freely running program: each pauses the board and lets
// it go on, so the words read back as written, no stop is reported in
// between, and a later ESC still stops the program in its counting loop.
TEST_P(ScriptOnBoard, WritesToAFreeRunReadBackAndTheRunGoesOn) {
  const std::string spin = MipsProgram("spin", LittleEndian());
  const std::string output =
      Run("L " + spin + "\nSYSC OFF\nG\nEB 80010700,5A\nED 80010704,12345678\nE 80010708\n77\n.\nD 80010700\nESC\n");
  const std::size_t go = output.find(">G\n");
  ASSERT_NE(go, std::string::npos) << output;
  // Nothing between the commands: no verify error, no stop report.
  EXPECT_NE(output.find(">G\n>EB 80010700,5A\n>ED 80010704,12345678\n>E 80010708\n", go), std::string::npos) << output;
  const std::string word = LittleEndian() ? "78 56 34 12" : "12 34 56 78";
  EXPECT_NE(output.find(">D 80010700\n80010700  5A 00 00 00 " + word + "  77 00 00 00"), std::string::npos) << output;
  const std::size_t esc = output.find(">ESC\n");
  ASSERT_NE(esc, std::string::npos) << output;
  const std::size_t report = output.find("\n        ", esc);
  ASSERT_NE(report, std::string::npos) << output;
  std::istringstream line(output.substr(report + 1));
  std::string mnemonic;
  line >> mnemonic;
  const std::set<std::string> loop{"LUI", "LW", "ADDIU", "SW", "BEQ", "B", "NOP"};
  EXPECT_TRUE(loop.count(mnemonic)) << "stopped outside the counting loop: " << output;
}

// A waited run of a program that counts for seconds returns at its stop, and
// the line typed after it runs whole.
TEST_P(ScriptOnBoard, WaitedRunOfSecondsReturnsAtTheStop) {
  const std::string program = MipsProgram("long_run", LittleEndian());
  // 40 000 000 rounds: far more polls than any fixed number a script might allow.
  const std::string output = Run("L " + program + "\nED long_run_count,2625A00\nG,/W\n? long_run_total\n");
  const std::size_t go = output.find(">G,/W\n");
  ASSERT_NE(go, std::string::npos) << output;
  EXPECT_NE(output.find("\nkit_exit:       BREAK\n>? long_run_total\n(uint ) 2231577856 (0x85032d00)\n>", go),
            std::string::npos)
      << output;
}

// With a time-out, a command that never ends is given up: the keys after it
// are not typed, and the exit status says so.
TEST_P(ScriptOnBoard, ATimeOutGivesUpOnACommandThatNeverEnds) {
  const std::string spin = MipsProgram("spin", LittleEndian());
  // With system calls on (L turns them on at orvan_syscall) G waits for the stop.
  const ScriptRun run = board().RunScript("L " + spin + "\nG\n? 1+1\n", {.utf8 = false, .timeoutSeconds = 1});
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find(">G\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("? 1+1"), std::string::npos) << run.output;
}

// A listing of 64 K lines lists to its end before the next line runs.
TEST_P(ScriptOnBoard, ListingOf256KiloBytesRunsToTheEnd) {
  if (LittleEndian()) GTEST_SKIP() << "the listing is the same in both byte orders";
  const std::string output = Run("UX 80010000,8004FFFF\n? 1+2\n");
  EXPECT_NE(output.find("\n8004FFF8 00000000    NOP\n8004FFFC 00000000    NOP\n>? 1+2\n(int ) 3 (0x3)\n>"),
            std::string::npos)
      << output.substr(output.size() > 2000 ? output.size() - 2000 : 0);
}

// A command that meets an address outside the memory map answers with the map
// error; the next run still starts and reaches the following breakpoint.
TEST_P(ScriptOnBoard, AMapErrorDoesNotKeepTheNextRunFromStarting) {
  for (const char* failing : {"D 0", "EB 0,5A", "F 0,F,0"}) {
    const std::string output = Run("L " + Elf() + "\nBP main\nBP take_order\nG,/W\n" + failing + "\nG,/W\n");
    const std::size_t failed = output.find(std::string(">") + failing + "\n");
    ASSERT_NE(failed, std::string::npos) << output;
    EXPECT_NE(output.find("\n    PC:80010C60\n", failed), std::string::npos) << failing << ":\n" << output;
  }
}

// While a run started with F5 is under way its errors come as boxes; once it
// has stopped, typed commands report in the command pane again.
TEST_P(ScriptOnBoard, CommandErrorsAfterARunFromF5GoToTheCommandPane) {
  const ScriptRun run = board().RunScript("L " + Elf() + "\nBP take_order\n{F5}1xyz\n2xyz\n", {.utf8 = true});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::size_t stop = run.output.find("\ntake_order:     ADDIU   r29,r29,-20\n");
  ASSERT_NE(stop, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(">1xyz\n コマンド エラー\n>2xyz\n コマンド エラー\n>", stop), std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ScriptOnBoard, ::testing::Bool(), ByteOrderName);

}  // namespace
}  // namespace melotax::test
