// Watches, inspection and the locals list end to end: melotax-script against
// the simulated board with the call-chain program, both byte orders; the
// watch, locals and inspect windows' lines as the window program would show
// them between the keys.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax {
namespace {

using test::From;
using test::ScriptRun;

class WatchScript : public test::ByteOrderBoardTest {
 protected:
  ScriptRun Run(const std::string& keys) {
    ScriptRun run = board().RunScript("L " + test::MipsProgram("calls", LittleEndian()) + "\n" + keys,
                                      {.startup = {"-XG", "-SD" + test::ProjectPath("target/calls")}});
    EXPECT_EQ(run.status, 0) << run.output;
    return run;
  }
};

// count_up's three lines change tally to 1, 3 and 7; the memory watch names
// what it shows; a second watch of the same text is refused.
TEST_P(WatchScript, WatchedValuesChangeStepByStep) {
  const ScriptRun run =
      Run("BP .count_up+3\nG,/W\nW ?tally\nW numbers,4\nW ?tally\nW numbers,4\n"
          "{SHOW WATCH}P\n{SHOW WATCH}P\n{SHOW WATCH}P\n{SHOW WATCH}");
  const std::vector<std::string> watch = run.Window("watch");
  ASSERT_EQ(watch.size(), 4u) << run.output;
  const char* tallies[] = {"0 (0x0)", "1 (0x1)", "3 (0x3)", "7 (0x7)"};
  for (std::size_t i = 0; i < watch.size(); ++i) {
    EXPECT_EQ(watch[i].rfind(std::string(" 1| (int ) tally = ") + tallies[i] + "\n", 0), 0u) << watch[i];
    EXPECT_NE(watch[i].find("\n 2| 80011540"), std::string::npos) << watch[i];
    EXPECT_NE(watch[i].find("numbers\n"), std::string::npos) << watch[i];
  }
  const std::string pane = From(run.CommandPane(), ">W ?tally");
  EXPECT_NE(pane.find(">W ?tally\n ウォッチ指定が重複しています\n"), std::string::npos) << pane;
  EXPECT_NE(pane.find(">W numbers,4\n ウォッチ指定が重複しています\n"), std::string::npos) << pane;
}

TEST_P(WatchScript, AnExpressionWithoutANameIsRefusedACastIsNot) {
  const ScriptRun run = Run("BP count_up\nG,/W\nW ?5\nW ?(int)5\nW ?tally\nW ?sink\n{SHOW WATCH}Y 2\n{SHOW WATCH}");
  EXPECT_NE(From(run.CommandPane(), ">W ?5").find(">W ?5\n データ指定が誤りです\n>W ?(int)5\n>"), std::string::npos)
      << run.CommandPane();
  const std::vector<std::string> watch = run.Window("watch");
  ASSERT_EQ(watch.size(), 2u) << run.output;
  EXPECT_EQ(watch[0], " 1| (int ) (int)5 = 5 (0x5)\n 2| (int ) tally = 0 (0x0)\n 3| (int ) sink = 50 (0x32)\n");
  // Y 2 of 3: the third watch becomes the second.
  EXPECT_EQ(watch[1], " 1| (int ) (int)5 = 5 (0x5)\n 2| (int ) sink = 50 (0x32)\n");
}

// A structure's watch opens into its members, and a member array into its
// elements; the expansion survives the next stop.
TEST_P(WatchScript, AnOpenedStructureShowsItsMembersAcrossStops) {
  const ScriptRun run =
      Run("BP count_up\nBP stop_here\nG,/W\nW ?shipment\n{OPEN WATCH 0}{OPEN WATCH 5}{SHOW WATCH}G,/W\n{SHOW WATCH}");
  const std::vector<std::string> watch = run.Window("watch");
  ASSERT_EQ(watch.size(), 2u) << run.output;
  for (const std::string& lines : watch) {
    EXPECT_EQ(lines.rfind(" 1|-(struct parcel ) shipment = @", 0), 0u) << lines;
    EXPECT_NE(lines.find("\n      (short )width = 8 (0x8)\n      (short )height = 9 (0x9)\n"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("\n   -  (char [8])label = @"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\n        [0] = 'G'  "), std::string::npos) << lines;
  }
}

// A watch whose names mean nothing at the next stop shows "????"; the others
// go on.
TEST_P(WatchScript, AWatchOutOfItsScopeShowsQuestionMarks) {
  const ScriptRun run = Run("BP .count_up+3\nBP stop_here\nG,/W\nW ?local\nW ?tally\n{SHOW WATCH}G,/W\n{SHOW WATCH}");
  const std::vector<std::string> watch = run.Window("watch");
  ASSERT_EQ(watch.size(), 2u) << run.output;
  EXPECT_EQ(watch[0], " 1| (int ) local = 1 (0x1)\n 2| (int ) tally = 0 (0x0)\n");
  EXPECT_EQ(watch[1], " 1| (int ) local = ????\n 2| (int ) tally = 7 (0x7)\n");
}

TEST_P(WatchScript, InitEmptiesTheWatches) {
  const ScriptRun run = Run("BP count_up\nG,/W\nW ?tally\nW ?sink\nINIT\n{SHOW WATCH}");
  const std::vector<std::string> watch = run.Window("watch");
  ASSERT_EQ(watch.size(), 1u) << run.output;
  EXPECT_EQ(watch[0], "") << run.output;
}

TEST_P(WatchScript, InspectingAStructureShowsItsMembers) {
  const ScriptRun run = Run("BP count_up\nG,/W\nINS shipment\n{SHOW INSPECT}INS nothing_here\n");
  const std::vector<std::string> inspect = run.Window("inspect");
  ASSERT_EQ(inspect.size(), 1u) << run.output;
  EXPECT_EQ(inspect[0].rfind(" (struct parcel )shipment = @", 0), 0u) << inspect[0];
  EXPECT_NE(inspect[0].find("\n  (short )width = 8 (0x8)\n  (short )height = 9 (0x9)\n  (int )weight = 1000 (0x3e8)\n"
                            "  (int )volume = 60 (0x3c)\n  (char [8])label = @"),
            std::string::npos)
      << inspect[0];
  EXPECT_NE(From(run.CommandPane(), ">INS nothing").find(" データ指定が誤りです"), std::string::npos)
      << run.CommandPane();
}

// main's box opened in the local window; a stop in another function shows
// that function's locals; back in main the box is open again.
TEST_P(WatchScript, TheLocalsListRestoresItsExpansionsAfterSwitchingFunctions) {
  const ScriptRun run =
      Run("BP .main+6\nBP bottom\nBP .main+9\nG,/W\n{SHOW LOCALS}{OPEN LOCALS 0}{SHOW LOCALS}"
          "G,/W\n{SHOW LOCALS}G,/W\n{SHOW LOCALS}");
  const std::vector<std::string> locals = run.Window("locals");
  ASSERT_EQ(locals.size(), 4u) << run.output;
  EXPECT_EQ(locals[0].rfind("+ box = @", 0), 0u) << locals[0];
  EXPECT_EQ(locals[1].rfind("- box = @", 0), 0u) << locals[1];
  EXPECT_NE(locals[1].find("\n      (int )weight = 500 (0x1f4)\n"), std::string::npos) << locals[1];
  EXPECT_NE(locals[2].find("scale_by = 3 (0x3)"), std::string::npos) << locals[2];
  EXPECT_EQ(locals[3].rfind("- box = @", 0), 0u) << locals[3];
  EXPECT_NE(locals[3].find("\n      (int )weight = 500 (0x1f4)\n"), std::string::npos) << locals[3];
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, WatchScript, ::testing::Bool(), test::ByteOrderName);

}  // namespace
}  // namespace melotax
