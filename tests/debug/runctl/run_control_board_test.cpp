// Breakpoints, G, T and P against the simulated board running the demo
// programs, in both byte orders.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "access/run_access.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/run/break_table.h"
#include "debug/run/execution.h"
#include "debug/run/run_control.h"
#include "debug/run/run_keys.h"
#include "kernel/input/key_hooks.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "kernel/task/handoff.h"
#include "tests/debug/runctl/debug_session.h"
#include "tests/support/board_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/program_paths.h"

namespace melotax {
namespace {

constexpr int kRegA1 = 5;
constexpr std::uint32_t kJalOpcode = 0x0C000000u;
constexpr std::uint32_t kOpcodeMask = 0xFC000000u;
constexpr std::uint32_t kUnconditionalBranch = 0x10000000u;  // beq zero,zero

std::string BreakNumberStatus(int number) { return std::string(StringText(111)) + std::to_string(number); }

class BoardRun : public ::testing::TestWithParam<bool> {
 protected:
  // The MIPS program of that name in the parameter's byte order, on a board
  // with these options.
  void Load(const std::string& program, std::vector<std::string> boardOptions = {}) {
    if (!session.StartOnBoard(GetParam(), test::MipsProgram(program, GetParam()), std::move(boardOptions)))
      FAIL() << session.failure();
  }
  void LoadDemo() { Load("demo"); }
  std::uint32_t Symbol(const char* name) {
    const auto address = session.SymbolAddress(name);
    EXPECT_TRUE(address.has_value()) << name;
    return address.value_or(0);
  }
  // The first instruction from `from` on (at most 64 words) that the predicate picks.
  std::uint32_t FindInstruction(std::uint32_t from, const std::function<bool(std::uint32_t)>& pick) {
    for (std::uint32_t address = from; address < from + 256; address += 4)
      if (pick(session.ReadWord(address))) return address;
    ADD_FAILURE() << "no such instruction";
    return from;
  }
  std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
  }
  std::uint32_t FirstCallInMain() {
    return FindInstruction(Symbol("main"), [](std::uint32_t word) { return (word & kOpcodeMask) == kJalOpcode; });
  }
  // Stops at main by name, at instruction level.
  void StopAtMain(int stepMode = StepInstructionLevel) {
    session.Type("BP main\nG\n");
    ASSERT_EQ(session.Pc(), Symbol("main"));
    StepMode = stepMode;
    session.TakeOutput();
  }

  DebugSession session;
};

TEST_P(BoardRun, GoStopsAtBreakpointOnMainWithTheReport) {
  LoadDemo();
  session.Type("BP main\nG\n");
  EXPECT_EQ(session.Pc(), Symbol("main"));
  EXPECT_EQ(session.TakeOutput(), "BP main\n>G\n\nmain:\tADDIU\tr29,r29,-28\n>");
  ASSERT_FALSE(session.statuses().empty());
  EXPECT_EQ(session.statuses().back(), BreakNumberStatus(1));
  ASSERT_FALSE(session.stopPositions().empty());
  const StopPosition& stop = session.stopPositions().back();
  EXPECT_EQ(stop.address, Symbol("main"));
  ASSERT_TRUE(stop.line.has_value());
  EXPECT_EQ(stop.line->file, "MAIN.C");
  EXPECT_EQ(stop.line->line, 28);
  EXPECT_EQ(TargetRunState, RunStateStopped);
}

TEST_P(BoardRun, TraceAndStepOneInstruction) {
  LoadDemo();
  StopAtMain();
  session.Type("T\n");
  EXPECT_EQ(session.Pc(), Symbol("main") + 4);
  EXPECT_EQ(session.TakeOutput(), "T\n\tSW\tr31,24(r29)\n>");
  session.Type("P 2\n");
  EXPECT_EQ(session.Pc(), Symbol("main") + 12);
}

TEST_P(BoardRun, TraceStepsBranchTogetherWithItsDelaySlot) {
  LoadDemo();
  StopAtMain();
  const std::uint32_t branch =
      FindInstruction(Symbol("main"), [](std::uint32_t word) { return (word & 0xFFFF0000u) == kUnconditionalBranch; });
  const auto offset = static_cast<std::int16_t>(session.ReadWord(branch) & 0xFFFF);
  session.Type("G " + Hex(branch) + "\n");
  ASSERT_EQ(session.Pc(), branch);
  session.Type("T\n");
  EXPECT_EQ(session.Pc(), branch + 4 + static_cast<std::uint32_t>(offset * 4));
}

TEST_P(BoardRun, StepOverRunsAJalToItsReturn) {
  LoadDemo();
  StopAtMain();
  const std::uint32_t call = FirstCallInMain();
  session.Type("G " + Hex(call) + "\n");
  ASSERT_EQ(session.Pc(), call);
  session.Type("P\n");
  EXPECT_EQ(session.Pc(), call + 8);
}

TEST_P(BoardRun, StepOverAJalUsesAUserBreakpointBehindIt) {
  LoadDemo();
  StopAtMain();
  const std::uint32_t call = FirstCallInMain();
  session.Type("G " + Hex(call) + "\nBP " + Hex(call + 8) + "\nP\n");
  EXPECT_EQ(session.Pc(), call + 8);
  // The user's breakpoint stays on the link: a new run from the call stops there again.
  session.Type("G =" + Hex(call) + "\n");
  EXPECT_EQ(session.Pc(), call + 8);
}

TEST_P(BoardRun, TraceCountEndsAtABreakpoint) {
  LoadDemo();
  StopAtMain();
  session.Type("BP " + Hex(Symbol("main") + 4) + "\nT 3\n");
  EXPECT_EQ(session.Pc(), Symbol("main") + 4);
  EXPECT_EQ(session.statuses().back(), BreakNumberStatus(2));
}

TEST_P(BoardRun, InitEmptiesTheTable) {
  LoadDemo();
  session.Type("BP main\nBP take_order\nG\n");
  session.TakeOutput();
  session.Type("INIT\nBP\n");
  EXPECT_TRUE(BreakPointTable.empty());
  EXPECT_EQ(session.TakeOutput(), "INIT\n>BP\nNO E/D Address\t      Pass\t\t    Command\n>");
}

TEST_P(BoardRun, TraceEntersAJal) {
  LoadDemo();
  StopAtMain();
  const std::uint32_t call = FirstCallInMain();
  session.Type("G " + Hex(call) + "\nT\n");
  EXPECT_EQ(session.Pc(), (call & 0xF0000000u) | ((session.ReadWord(call) & 0x03FFFFFFu) << 2));
}

TEST_P(BoardRun, SourceLevelStepsByLines) {
  LoadDemo();
  StopAtMain(StepSourceLevel);
  session.Type("P\nP\nP\nP\n");
  std::vector<int> lines;
  for (const StopPosition& stop : session.stopPositions())
    if (stop.line) lines.push_back(stop.line->line);
  EXPECT_EQ(lines, (std::vector<int>{28, 29, 31, 32, 33}));
  // Line 33 calls print_inventory: T goes into it.
  session.Type("T\n");
  const StopPosition& entered = session.stopPositions().back();
  ASSERT_TRUE(entered.line.has_value());
  EXPECT_EQ(entered.line->file, "REPORT.C");
  EXPECT_EQ(entered.address, Symbol("print_inventory"));
  EXPECT_EQ(session.Pc(), Symbol("print_inventory"));
}

TEST_P(BoardRun, FirstSourceStepAfterTheLoadRunsToMain) {
  LoadDemo();
  StepMode = StepSourceLevel;
  session.Type("P\n");
  EXPECT_EQ(session.Pc(), Symbol("main"));
}

TEST_P(BoardRun, PassCountThreeStopsOnTheThirdPass) {
  LoadDemo();
  session.Type("BP take_order\nG\n");
  ASSERT_EQ(session.Pc(), Symbol("take_order"));
  const std::uint32_t firstOrder = session.Register(kRegA1);
  session.Type("BP take_order,3\nG\n");
  ASSERT_EQ(session.Pc(), Symbol("take_order"));
  // Calls two and three pass; the fourth order is the third pass.
  EXPECT_EQ(session.Register(kRegA1) - firstOrder, 3u * 8u);
  session.TakeOutput();
  session.Type("BP\n");
  EXPECT_NE(session.TakeOutput().find("    1 take_order      : "), std::string::npos);
}

TEST_P(BoardRun, BreakpointCommandRunsAtTheStop) {
  LoadDemo();
  session.Type("BP take_order,,PF 'command ran'\nG\n");
  EXPECT_EQ(session.Pc(), Symbol("take_order"));
  const std::string output = session.TakeOutput();
  // The command is echoed after the prompt, then runs.
  const std::size_t echo = output.find("\n>PF 'command ran'");
  ASSERT_NE(echo, std::string::npos) << output;
  EXPECT_NE(output.find("\ncommand ran\n>", echo), std::string::npos) << output;
}

TEST_P(BoardRun, GoToAnAddressWithAUserBreakpointKeepsIt) {
  LoadDemo();
  session.Type("BP take_order\nG take_order\n");
  ASSERT_EQ(session.Pc(), Symbol("take_order"));
  const std::uint32_t firstOrder = session.Register(kRegA1);
  session.Type("G\n");
  EXPECT_EQ(session.Pc(), Symbol("take_order"));
  EXPECT_EQ(session.Register(kRegA1), firstOrder + 8);
}

TEST_P(BoardRun, BadNumberInBreakControlKeepsTheBreakpointsOnTheLink) {
  LoadDemo();
  session.Type("BP take_order\nBD 7\n");
  EXPECT_NE(session.TakeOutput().find(StringText(14)), std::string::npos);
  session.Type("G\n");
  EXPECT_EQ(session.Pc(), Symbol("take_order"));
}

TEST_P(BoardRun, SavedListRestoresDisabledEntriesAndListsThem) {
  LoadDemo();
  session.Type("BP main\nBP take_order,2,PF 'x'\nBD 2\nBS\nBC *\nBP\n");
  session.TakeOutput();
  session.Type("BL\n");
  EXPECT_EQ(session.TakeOutput(),
            "BL\n"
            "NO E/D Address\t      Pass\t\t    Command\n"
            " 1  E  MAIN.C:28         1 main            : \n"
            " 2  D  ORDERS.C:22       2 take_order      : PF 'x'\n>");
  // The disabled entry is off the link: G stops at main only.
  session.Type("G\nG\n");
  EXPECT_NE(session.Pc(), Symbol("take_order"));
}

TEST_P(BoardRun, EscKeyStopsAWaitedRunOfAnEndlessLoop) {
  Load("spin");
  session.SetIdleLimit(std::chrono::milliseconds(0));
  session.Type("G,/W\n", 5);
  EXPECT_EQ(TargetRunState, RunStateRunning);
  session.Type("{ESC}");
  EXPECT_EQ(TargetRunState, RunStateStopped);
  const std::uint32_t pc = session.Pc();
  EXPECT_GE(pc, Symbol("main"));
  EXPECT_LT(pc, Symbol("main") + 0x40);
  EXPECT_NE(session.TakeOutput().find("\n\t"), std::string::npos);
  // The stop cause is the link's text of a forced break.
  ASSERT_FALSE(session.statuses().empty());
  EXPECT_EQ(session.statuses().back(), LinkErrorText);
  EXPECT_FALSE(session.statuses().back().empty());
}

TEST_P(BoardRun, EscCommandStopsAFreeRunReportedAtTheNextIdlePoll) {
  Load("spin");
  session.SetIdleLimit(std::chrono::milliseconds(0));
  session.Type("G\nESC");
  ASSERT_EQ(TargetRunState, RunStateRunning);
  session.SetIdleLimit(std::chrono::milliseconds(5000));
  session.Type("\n");
  EXPECT_EQ(TargetRunState, RunStateStopped);
  EXPECT_GE(session.Pc(), Symbol("main"));
  EXPECT_LT(session.Pc(), Symbol("main") + 0x40);
  EXPECT_NE(session.TakeOutput().find("\n\t"), std::string::npos);
}

TEST_P(BoardRun, StopKeyTurnsTheMarkOfAFreeRunIntoAStopRequest) {
  Load("spin");
  session.SetIdleLimit(std::chrono::milliseconds(0));
  session.Type("G\n");
  ASSERT_EQ(TargetRunState, RunStateRunning);
  EXPECT_EQ(StopRequestCode, StopFreeRunWaiting) << "the mark lasts while the run goes on";
  // Commands typed meanwhile keep it.
  session.Type("N\n");
  EXPECT_EQ(StopRequestCode, StopFreeRunWaiting);
  // The stop command of a code window; the task takes its Esc at the key wait.
  const KeyActionHooks savedKeyHooks = KeyHooks;
  InstallRunKeys();
  PostRunKey(RunKeyStop, 11);
  EXPECT_EQ(StopRequestCode, StopRequested);
  session.SetIdleLimit(std::chrono::milliseconds(5000));
  session.IdleWhileRunning();
  KeyHooks = savedKeyHooks;
  EXPECT_EQ(TargetRunState, RunStateStopped);
  EXPECT_EQ(StopRequestCode, StopNone) << "the stop is taken";
  EXPECT_NE(session.TakeOutput().find("\n\t"), std::string::npos);
}

// A write to a free run pauses it, with the warning that the CPU stopped and
// no running notice for the rest of the run, and lets it go on.
TEST_P(BoardRun, AWriteToAFreeRunPausesItWithTheCpuStopWarning) {
  Load("spin");
  session.SetIdleLimit(std::chrono::milliseconds(0));
  session.Type("SYSC OFF\nG\n");
  ASSERT_EQ(TargetRunState, RunStateRunning);
  session.Type("EB 80060000,5A\n");
  EXPECT_EQ(TargetRunState, RunStateRunning);
  EXPECT_EQ(DescribeErrorWord(ErrorWord).text, std::string(StringText(720)));
  EXPECT_EQ(RunNotice, RunNoticeNotWanted);
  std::uint16_t running = 0;
  Emulator()->LumInfo(running);
  EXPECT_NE(running, 0) << "the program runs on";
  session.Type("ESC");
  session.SetIdleLimit(std::chrono::milliseconds(5000));
  session.Type("\n");
  ASSERT_EQ(TargetRunState, RunStateStopped);
  EXPECT_EQ(session.ReadWord(0x80060000) >> (GetParam() ? 0 : 24) & 0xFF, 0x5Au);
}

// A board that takes no notice of the break: the pause's polls reset it
// after their grace, and the write is made all the same (the run then goes on
// from the reset).
TEST_P(BoardRun, APauseResetsATargetThatDoesNotHaltAndStillMakesTheAccess) {
  Load("spin", {"--ignore-break"});
  session.SetIdleLimit(std::chrono::milliseconds(0));
  session.Type("SYSC OFF\nG\n");
  ASSERT_EQ(TargetRunState, RunStateRunning);
  session.Type("EB 80060000,5A\n");
  EXPECT_EQ(TargetRunState, RunStateRunning);
  EXPECT_EQ(ErrorFlag, 0);
  std::uint16_t running = 0;
  Emulator()->LumInfo(running);
  EXPECT_NE(running, 0) << "the program runs again";
  // Stopping it takes the reset as well.
  session.Type("ESC");
  session.SetIdleLimit(std::chrono::milliseconds(10000));
  session.Type("\n");
  ASSERT_EQ(TargetRunState, RunStateStopped);
  EXPECT_EQ(session.ReadWord(0x80060000) >> (GetParam() ? 0 : 24) & 0xFF, 0x5Au);
}

// While the program is being ended (the exit question is open) a free run is
// no longer polled: its stop waits on the link, and is taken once the
// question is cancelled. The board's log tells when the program has ended.
TEST_P(BoardRun, AFreeRunIsNotPolledWhileTheProgramIsBeingEnded) {
  const std::string log = ::testing::TempDir() + "board-ending-" + (GetParam() ? "el" : "eb") + ".log";
  std::remove(log.c_str());
  Load("long_run", {"--log", log});
  session.SetIdleLimit(std::chrono::milliseconds(0));
  session.Type("ED long_run_count,989680\nSYSC OFF\nG\n");  // ten million rounds
  ASSERT_EQ(TargetRunState, RunStateRunning);
  BeginProgramEnding();
  session.SetIdleLimit(std::chrono::milliseconds(50));
  for (int round = 0; round < 600 && test::FileText(log).find("(BREAK)") == std::string::npos; ++round)
    session.IdleWhileRunning();
  ASSERT_NE(test::FileText(log).find("(BREAK)"), std::string::npos) << "the program did not end";
  session.IdleWhileRunning();
  EXPECT_EQ(TargetRunState, RunStateRunning) << "the stop was taken while the program was being ended";
  EXPECT_EQ(Emulator()->monitor().linkState(), kLinkRunning);
  CancelProgramEnding();
  EXPECT_EQ(StopRequestCode, StopFreeRunWaiting) << "the mark of the free run comes back";
  session.SetIdleLimit(std::chrono::milliseconds(5000));
  session.IdleWhileRunning();
  EXPECT_EQ(TargetRunState, RunStateStopped);
  EXPECT_EQ(session.Pc(), Symbol("kit_exit"));
}

TEST_P(BoardRun, InitAfterALoadReadsTheConfigurationFileFoundAtStartUp) {
  LoadDemo();  // L moved the working directory to the program's
  session.Type("G main,/W\n");
  ASSERT_EQ(session.Pc(), Symbol("main"));
  session.Type("INIT\n");
  EXPECT_EQ(session.Pc(), 0x80010000u) << session.TakeOutput();  // INIT_PC
  EXPECT_EQ(TargetMemoryMap.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, BoardRun, ::testing::Bool(), test::ByteOrderName);

}  // namespace
}  // namespace melotax
