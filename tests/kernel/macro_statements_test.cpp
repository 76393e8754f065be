// WAIT against the task's clock, HELP's request, MLIST paging and the
// statement file read back through the line editor, typed into a running
// command task.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "kernel/macro/macro_store.h"
#include "kernel/macro/statement.h"
#include "kernel/macro/statement_file.h"
#include "kernel/screen/console.h"
#include "kernel/services/file_services.h"
#include "tests/kernel/kernel_session.h"

namespace melotax {
namespace {

class MacroStatementsTest : public testing::Test {
 protected:
  // Each test calls this first. SALL turns the statement echo off, so a statement's output follows
  // the typed line.
  void Start() {
    session.Start();
    session.Type("SALL\n");
  }
  // Reading the clock can itself move it on a little, so the tests compare differences against
  // ranges rather than exact values.
  std::uint32_t Clock() { return session.frontEnd().Ticks(); }
  bool Printed(const std::string& text) const { return session.CommandPane().find(text) != std::string::npos; }

  KernelSession session;
};

TEST_F(MacroStatementsTest, WaitSleepsItsTenthsOfASecond) {
  Start();
  std::uint32_t before = Clock();
  session.Type("WAIT 10\n");
  const std::uint32_t tenTenths = Clock() - before;
  // Ten tenths are 1000 ticks. The lower limit is strict because the wait must not end early; the
  // upper one leaves room for the creep of the clock.
  EXPECT_GE(tenTenths, 1000u);
  EXPECT_LT(tenTenths, 1500u) << "the clock creeps a little with every read, no more";

  before = Clock();
  session.Type("WAIT 0\n");
  EXPECT_LT(Clock() - before, 100u);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
}

TEST_F(MacroStatementsTest, AKeyEndsTheWaitAndIsDropped) {
  Start();
  const std::uint32_t before = Clock();
  session.Type("WAIT\n");
  // An ASSERT, because the key sent next is meaningful only while the task is still inside WAIT.
  ASSERT_EQ(CoreState, CoreBusy) << "the omitted count waits long";
  session.Key('x', 0);
  ASSERT_EQ(CoreState, CoreWaitingForKey);
  // 65535 tenths would be 6,553,500 ticks, so a smaller difference shows that the key ended the
  // wait and not the clock.
  EXPECT_LT(Clock() - before, 65535u * 100u);
  session.Type("PF '<next>'\n");
  // The prompt stands directly before the typed statement. A kept key would make it ">xPF".
  EXPECT_TRUE(Printed(">PF '<next>'")) << "the x did not reach the line: " << session.CommandPane();
}

TEST_F(MacroStatementsTest, EscEndsTheWaitingMacro) {
  Start();
  session.Type("{SLOW\nWAIT\nPF '<after>'\n}\nSLOW\n");
  ASSERT_EQ(CoreState, CoreBusy);
  session.Key(27, 0);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  // The typed definition also holds <after>, but in quotes. Only printed output would have it
  // alone between two newlines.
  EXPECT_FALSE(Printed("\n<after>\n")) << session.CommandPane();
}

TEST_F(MacroStatementsTest, HelpAsksForTheBuiltinsContext) {
  Start();
  std::vector<std::uint32_t> contexts;
  const auto record = [&contexts](GuiRequestRecord& request) { contexts.push_back(request.params.w[0]); };
  // One scripted answer for each of the four HELP statements typed below.
  for (int i = 0; i < 4; ++i) session.frontEnd().ScriptAnswer(GuiRequestCode::Help, record);
  session.Type("{DUMP\nPF 'x'\n}\n");
  session.Type("HELP DB\nHELP\nHELP DUMP\nHELP ZZZ\n");
  ASSERT_EQ(contexts.size(), 4u);
  // 0xA3 - 0x80 is 0x23, or 35. The other three calls, with no name, a user macro and an unknown
  // name, all give 0.
  EXPECT_EQ(contexts[0], 0xA3u - 0x80u);
  EXPECT_EQ(contexts[1], 0u);
  EXPECT_EQ(contexts[2], 0u) << "a user macro has no help topic";
  EXPECT_EQ(contexts[3], 0u);
}

TEST_F(MacroStatementsTest, MacroNamesPageAfterAPaneFull) {
  Start();
  // Defines M100 to M129, six names more than the pane has rows.
  for (int i = 0; i < 30; ++i) session.Type("{M" + std::to_string(100 + i) + "\nPF 'x'\n}\n");
  session.Type("MLIST\n");
  ASSERT_EQ(CoreState, CoreWaitingForKey) << "the paging question waits";
  // A pane of 24 rows: 24 names, then the question.
  EXPECT_TRUE(Printed("\nM123\n")) << session.CommandPane();
  // The name was also typed in its definition, so this holds only once that line has left the pane
  // text.
  EXPECT_FALSE(Printed("M124"));
  session.Key(' ', 0);
  EXPECT_TRUE(Printed("M129\n")) << session.CommandPane();
  session.Type("MLIST\n");
  // Esc at the paging question drops the remaining names, where the blank above went on to M129.
  session.Key(27, 0);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  EXPECT_EQ(LastErrorCode, 0) << "stopping the list is no error";
}

TEST_F(MacroStatementsTest, ListOfAMacroBodyAndOfAName) {
  Start();
  // The name is given in lower case and still finds TWO, whose body is listed line by line without
  // its braces.
  session.Type("{TWO\nPF 'one'\nPF 'two'\n}\nMLIST two\n");
  EXPECT_TRUE(Printed("PF 'one'\nPF 'two'\n")) << session.CommandPane();
  session.Type("MLIST D\n");
  EXPECT_TRUE(Printed("\nD \x82\xCD\x93\x6F\x98\x5E\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"))
      << "a built-in is no user macro: " << session.CommandPane();
}

}  // namespace
}  // namespace melotax
