// The breakpoint commands on the command task without a link: the table,
// the numbers, the saved list and the messages.
#include <string>

#include <gtest/gtest.h>

#include "debug/run/break_table.h"
#include "debug/run/run_control.h"
#include "kernel/services/string_table.h"
#include "kernel/task/handoff.h"
#include "tests/debug/runctl/debug_session.h"
#include "tests/debug/runctl/fake_run_symbols.h"

namespace melotax {
namespace {

// Message n is string n + 1.
std::string Message(int n) { return std::string(StringText(static_cast<std::uint16_t>(n + 1))); }

// Flags and addresses are returned in table order, which is also the order of the numbers the
// commands take: entry 0 is breakpoint 1.
class BreakCommands : public ::testing::Test {
 protected:
  void SetUp() override { session.Start(); }
  std::vector<std::uint32_t> Addresses() const {
    std::vector<std::uint32_t> out;
    for (const BreakPointEntry& entry : BreakPointTable) out.push_back(entry.address);
    return out;
  }
  std::vector<int> Flags() const {
    std::vector<int> out;
    for (const BreakPointEntry& entry : BreakPointTable) out.push_back(entry.flags);
    return out;
  }
  DebugSession session;
};

TEST_F(BreakCommands, SixteenthBreakpointIsRefused) {
  // The addresses are written in decimal, 100 to 156, but the command reads them as hex. They all
  // differ, so none replaces another and the table really fills up.
  for (int i = 0; i < 15; ++i) session.Type("BP " + std::to_string(100 + 4 * i) + "\n");
  EXPECT_EQ(BreakPointTable.size(), 15u);
  // Takes away the output so far, so the search below sees only what the refused command printed.
  session.TakeOutput();
  session.Type("BP 200\n");
  EXPECT_EQ(BreakPointTable.size(), 15u);
  EXPECT_NE(session.TakeOutput().find(Message(14)), std::string::npos);
}

TEST_F(BreakCommands, SameAddressReplacesTheEntry) {
  session.Type("BP 100\nBP 104\nBP 100,5,R\n");
  ASSERT_EQ(BreakPointTable.size(), 2u);
  // The replaced entry moves to the end of the table, so its number changes: address 100 was
  // breakpoint 1 and is now 2.
  const BreakPointEntry& replaced = BreakPointTable.back();
  EXPECT_EQ(replaced.address, 0x100u);
  EXPECT_EQ(replaced.passCount, 5);
  EXPECT_EQ(replaced.command, "R");
}

TEST_F(BreakCommands, PassCountZeroDeletes) {
  session.Type("BP 100\nBP 100,0\n");
  EXPECT_TRUE(BreakPointTable.empty());
  session.TakeOutput();
  // With no breakpoint at 200 there is nothing to delete, and that is no error: only the echo and
  // the next prompt appear.
  session.Type("BP 200,0\n");
  EXPECT_TRUE(BreakPointTable.empty());
  EXPECT_EQ(session.TakeOutput(), "BP 200,0\n>");
}

// An empty pass field stands for 1. Commas after the second one belong to the command and do not
// split it.
TEST_F(BreakCommands, TwoCommasKeepPassOneAndTakeTheRestAsCommand) {
  session.Type("BP 100,,PF 'a',1\n");
  ASSERT_EQ(BreakPointTable.size(), 1u);
  EXPECT_EQ(BreakPointTable[0].passCount, 1);
  EXPECT_EQ(BreakPointTable[0].command, "PF 'a',1");
}

TEST_F(BreakCommands, BadAddressAndBadPassCount) {
  session.Type("BP zz\n");
  EXPECT_NE(session.TakeOutput().find(Message(0)), std::string::npos);
  session.Type("BP 100,10000\n");  // decimal 10000 fits; 65536 does not
  session.Type("BP 104,65536\n");
  EXPECT_NE(session.TakeOutput().find(Message(1)), std::string::npos);
  EXPECT_EQ(Addresses(), (std::vector<std::uint32_t>{0x100}));
  EXPECT_EQ(BreakPointTable[0].passCount, 10000);
}

// After BC 2 the entry at 108 moves up to number 2. In BC 1,2 both numbers mean the table as it
// was when the command was typed; clearing 1 does not turn 2 into a missing number.
TEST_F(BreakCommands, ClearingTheSecondOfThreeRenumbers) {
  session.Type("BP 100\nBP 104\nBP 108\nBC 2\n");
  EXPECT_EQ(Addresses(), (std::vector<std::uint32_t>{0x100, 0x108}));
  session.Type("BC 1,2\n");
  EXPECT_TRUE(BreakPointTable.empty());
}

TEST_F(BreakCommands, EnableAndDisableByListAndAll) {
  session.Type("BP 100\nBP 104\nBP 108\nBD 1,3\n");
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0}));
  session.Type("BE *\n");
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1}));
}

// The whole list is checked before any entry is touched: BC 1,9 leaves breakpoint 1 in place
// although only the 9 is wrong. Breakpoint 2 starts disabled so that a stray enable would show.
TEST_F(BreakCommands, BadNumbersChangeNothing) {
  session.Type("BP 100\nBP 104\nBP 108\nBD 2\n");
  for (const char* command : {"BE 0\n", "BE 4\n", "BC 1,9\n", "BE x\n"}) {
    session.TakeOutput();
    session.Type(command);
    EXPECT_NE(session.TakeOutput().find(Message(13)), std::string::npos) << command;
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 1})) << command;
  }
}

// BC empties the table but not the saved list, which keeps the disabled state and the pass count
// along with the address.
TEST_F(BreakCommands, DisabledListSurvivesSaveClearAndLoad) {
  session.Type("BP 100\nBP 104,3\nBD *\nBS\nBC *\n");
  EXPECT_TRUE(BreakPointTable.empty());
  session.Type("BL\n");
  EXPECT_EQ(Addresses(), (std::vector<std::uint32_t>{0x100, 0x104}));
  EXPECT_EQ(Flags(), (std::vector<int>{0, 0}));
  EXPECT_EQ(BreakPointTable[1].passCount, 3);
}

// BS has no breakpoints to save and BL no saved list to load; both report message 34.
TEST_F(BreakCommands, SaveAndLoadOfNothingAreCommandErrors) {
  session.Type("BS\n");
  EXPECT_NE(session.TakeOutput().find(Message(34)), std::string::npos);
  session.Type("BL\n");
  EXPECT_NE(session.TakeOutput().find(Message(34)), std::string::npos);
}

TEST_F(BreakCommands, SavedLineOfMainWithPassAndCommand) {
  FakeRunSymbols symbols;
  symbols.symbols = {{0x80010690, "main"}};
  SetRunSymbols(&symbols);
  session.Type("BP 80010690,3,R\nBS\n");
  // An address with a symbol is saved by its name, here main for 80010690, after E for enabled.
  EXPECT_EQ(SavedBreakList, "E main,3,R\r\n");
  EXPECT_NE(session.TakeOutput().find("\nSave Break Point"), std::string::npos);
  // The symbols are a local object, so the global pointer to them must be cleared before the test
  // returns.
  SetRunSymbols(nullptr);
}

TEST_F(BreakCommands, ListWithoutLines) {
  session.Type("BP 100,2,R\nBP 104\nBD 2\n");
  session.TakeOutput();
  session.Type("BP\n");
  // The second entry was typed without a pass count and is listed with 1, and its command column
  // stays empty.
  EXPECT_EQ(session.TakeOutput(),
            "BP\n"
            "NO E/D Address\t      Pass\t\t    Command\n"
            " 1  E  00000100          2                 : R\n"
            " 2  D  00000104          1                 : \n>");
}

TEST_F(BreakCommands, BreakWindowLines) {
  session.Type("BP 100,2,R\n");
  EXPECT_EQ(BreakWindowLineCount(), 2u);
  EXPECT_EQ(GetBreakWindowLine(0), " NO E/D Address                   Pass  Command");
  EXPECT_EQ(GetBreakWindowLine(1), "  1  E  00000100                     2 :R");
}

TEST_F(BreakCommands, NotWhileTheTargetRuns) {
  session.SetIdleLimit(std::chrono::milliseconds(0));
  // A run set by hand: with no target to ask, the caret's poll would find it stopped.
  Hooks.PollRunAtCaret = [] {};
  TargetRunState = RunStateRunning;
  for (const char* command : {"BP 100\n", "BE *\n", "G\n", "T\n", "P\n", "INIT\n"}) {
    session.TakeOutput();
    session.Type(command);
    EXPECT_NE(session.TakeOutput().find(Message(125)), std::string::npos) << command;
  }
  EXPECT_TRUE(BreakPointTable.empty());
  // The run state is global and SetUp does not visibly reset it, so it goes back to stopped here
  // for the tests that follow.
  TargetRunState = RunStateStopped;
}

TEST_F(BreakCommands, GoOptions) {
  // Both ",/W" are cut; a ",/C" before a ",/W" is not the end and stays.
  session.Type("G 100,/C,/W\n");
  EXPECT_NE(session.TakeOutput().find(Message(2)), std::string::npos);
  session.Type("G 100,/W,/W\n");
  // Only the absence of message 2 is tested: with both options cut, what is left is the plain
  // address 100.
  EXPECT_EQ(session.TakeOutput().find(Message(2)), std::string::npos);
  EXPECT_TRUE(BreakPointTable.empty());  // the temporary entry is gone again
}

TEST_F(BreakCommands, GoToTheCallerNeedsAFoundCaller) {
  session.Type("G @\n");
  // Without a caller, @ is refused with message 0, the one a bad address gets, and no temporary
  // breakpoint is left.
  EXPECT_NE(session.TakeOutput().find(Message(0)), std::string::npos);
  EXPECT_TRUE(BreakPointTable.empty());
}

TEST_F(BreakCommands, StepCountMustBeANumber) {
  session.Type("T zz\n");
  // A bad step count gets the same message as a bad pass count.
  EXPECT_NE(session.TakeOutput().find(Message(1)), std::string::npos);
}

}  // namespace
}  // namespace melotax
