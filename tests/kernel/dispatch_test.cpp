// Statements typed into a running command task, through the hand-off.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/codeview/core_commands.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/builtin_definitions.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/macro_store.h"
#include "kernel/macro/statement.h"
#include "tests/kernel/kernel_session.h"

namespace melotax {
namespace {

// CP932 message texts as the console shows them (after the line feed).
const std::string kCommandErrorText = " \x83\x52\x83\x7D\x83\x93\x83\x68 \x83\x47\x83\x89\x81\x5B";  // コマンド エラー

// Shared with RecordingHandler, which is a plain function and cannot capture a local. SetUp clears
// it, so calls starts at zero in each test.
struct Seen {
  std::string commandLine;
  std::string cursor;
  int calls = 0;
};
Seen seen;

// Copies both globals at the moment of the call, so that checks made after Type() see the state
// the handler was given.
void RecordingHandler() {
  seen.commandLine = CommandLine;
  seen.cursor = ParseCursor;
  ++seen.calls;
}

// Puts the recording handler in place of the dump command for each test. The handler table is
// global, so TearDown has to write UnsupportedCommand back.
class DispatchTest : public testing::Test {
 protected:
  void SetUp() override {
    seen = {};
    SetCommandHandler(CommandCode::Dump, RecordingHandler);
  }
  void TearDown() override { SetCommandHandler(CommandCode::Dump, UnsupportedCommand); }

  KernelSession session;
};

TEST_F(DispatchTest, BuiltInNameDispatchesItsCodeWithTheCursorBehindTheName) {
  session.Start();
  // Typed in lower case but expected in upper case. The cursor stands on the blank behind the two
  // letters of DB, so the handler has to skip that blank itself.
  session.Type("db 80000000\n");
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.commandLine, "DB 80000000");
  EXPECT_EQ(seen.cursor, " 80000000");
}

TEST_F(DispatchTest, LongestPrefixWinsAndLeavesTheRestForTheHandler) {
  session.Start();
  // DBX is no name, so the match falls back to DB and X stays as the start of the argument text.
  // The blank behind the second comma is gone from the stored line.
  session.Type("DBX,1, 2\n");
  EXPECT_EQ(seen.commandLine, "DBX,1,2");
  EXPECT_EQ(seen.cursor, "X,1,2");
}

TEST_F(DispatchTest, UserMacroIsFoundBeforeAShorterBuiltIn) {
  session.Start();
  // The first three lines define the macro. DUMP 5 would also fit the built-in D with UMP 5 left
  // over, so the longer name has to win; %0 becomes 5 in the printed text.
  session.Type("{DUMP\nPF 'dump %0'\n}\nDUMP 5\nD 5\n");
  EXPECT_NE(session.CommandPane().find("dump 5"), std::string::npos);
  EXPECT_EQ(seen.calls, 1);  // only the plain D reached the dump command
}

TEST_F(DispatchTest, UnknownNamesAndLoneCommaReportCommandError) {
  session.Start();
  for (const char* line : {"ZZZ\n", ",\n", ".\n"}) {
    session.Type(line);
    EXPECT_EQ(session.LastOutputLine(), kCommandErrorText) << line;
    EXPECT_EQ(LastErrorCode, 1) << line;
  }
}

TEST_F(DispatchTest, EmptyLineDoesNothing) {
  session.Start();
  // The unknown name sets the error code first, so the 0 checked below shows that the empty line
  // clears it.
  session.Type("ZZZ\n\n");
  EXPECT_EQ(LastErrorCode, 0);
  EXPECT_EQ(seen.calls, 0);
}

TEST_F(DispatchTest, FormatErrorsReportTheFormatMessage) {
  session.Start();
  const std::string format =
      " \x83\x52\x83\x7D\x83\x93\x83\x68\x82\xCC\x83\x74\x83\x48\x81\x5B\x83\x7D\x83\x62\x83\x67\x82\xAA\x95\x73\x90"
      "\xB3\x82\xC5\x82\xB7";
  // A trailing comma, a quote left open and a bracket left open all lead to the same message.
  for (const char* line : {"a,\n", "'abc\n", "[1,2\n"}) {
    session.Type(line);
    EXPECT_EQ(session.LastOutputLine(), format) << line;
  }
}

TEST_F(DispatchTest, AssignmentFormGoesToTheRegisterEditor) {
  int edits = 0;
  std::string editedAt;
  Hooks.EditRegisterAssignment = [&] {
    ++edits;
    editedAt = ParseCursor;
    return true;
  };
  session.Start();
  session.Type("PC=80001000\n");
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(editedAt, "PC=80001000");
  // A double equals sign is not an assignment, and VAL is not taken as a register, so the count
  // stays at the one edit made by PC.
  session.Type("X==1\nVAL=3\n");
  EXPECT_EQ(edits, 1);
}

TEST_F(DispatchTest, UnusedCodesAndUnsupportedCommandsReportCommandError) {
  session.Start();
  session.Type("FS\n");
  EXPECT_EQ(session.LastOutputLine(), kCommandErrorText);
  session.Type("!ls\n");
  EXPECT_EQ(session.LastOutputLine(), kCommandErrorText);
  // The codes no definition names hold the unsupported answer.
  for (int byte = CodeByte(kFirstCommandCode); byte <= CodeByte(CommandCode::Unknown); ++byte) {
    // The loop counts in int and converts each value back to a code, with Unknown itself included.
    const auto code = static_cast<CommandCode>(byte);
    const bool named = std::any_of(BuiltinDefinitions.begin(), BuiltinDefinitions.end(),
                                   [&](const BuiltinDefinition& d) { return d.code == code; });
    // No definition needs to name these two codes, yet they have handlers of their own, so the
    // check passes over them.
    const bool ownHandler = code == CommandCode::Reserved || code == CommandCode::Code232;
    if (named || ownHandler) continue;
    EXPECT_EQ(CommandHandlerFor(code), &UnsupportedCommand) << byte;
  }
  // A built-in statement the program does not carry answers as an unknown
  // name does: the command error message and the error flag.
  for (const BuiltinDefinition& d : BuiltinDefinitions) {
    // Leaves only definitions that are statements and have no implementation behind them; the
    // others would really run when typed.
    if (!IsStatementCode(d.code) || StatementFor(d.code) != nullptr) continue;
    session.Type(std::string(d.name) + "\n");
    EXPECT_EQ(session.LastOutputLine(), kCommandErrorText) << d.name;
    EXPECT_EQ(LastErrorCode, 1) << d.name;
  }
}

TEST_F(DispatchTest, EveryBuiltInIsDefinedOnceAndTheIndexDescends) {
  session.Start();
  // Counts text macros such as Q together with the built-ins, so adding or removing either kind at
  // start changes this number.
  EXPECT_EQ(MacroCount, 116);
  // Strictly descending order rules out duplicates and puts a longer name before its own prefix:
  // DUMP comes before D, so a scan from the front meets the longest match first.
  for (int i = 1; i < MacroCount; ++i)
    EXPECT_GT(std::strcmp(MacroEntryAt(i - 1).name, MacroEntryAt(i).name), 0) << MacroEntryAt(i).name;
  const int q = FindMacroExact("Q");
  ASSERT_GE(q, 0);
  // Q is an ordinary text macro that hands its argument on to EXIT, while N below is a true
  // built-in whose body starts with a byte and not with text.
  EXPECT_FALSE(MacroEntryAt(q).builtin);
  EXPECT_STREQ(MacroEntryAt(q).body, "EXIT %0\r");
  const int n = FindMacroExact("N");
  ASSERT_GE(n, 0);
  EXPECT_TRUE(MacroEntryAt(n).builtin);
  // Where plain char is signed this byte reads as -52 and would never equal 0xCC, hence the cast.
  EXPECT_EQ(static_cast<std::uint8_t>(MacroEntryAt(n).body[0]), 0xCC);
}

TEST_F(DispatchTest, RadixCommandAcceptsTenAndSixteen) {
  session.Start();
  session.Type("N 10\n");
  EXPECT_EQ(Radix, 10);
  EXPECT_EQ(LastErrorCode, 0);
  // A refused value must leave the radix at the 10 set just before.
  session.Type("N 12\n");
  EXPECT_EQ(Radix, 10);
  EXPECT_EQ(LastErrorCode, 1);
  EXPECT_EQ(session.LastOutputLine(),
            " \x83\x66\x81\x5B\x83\x5E\x8E\x77\x92\xE8\x82\xAA\x8C\xEB\x82\xE8\x82\xC5\x82\xB7");
  session.Type("N 16\n");
  EXPECT_EQ(Radix, 16);
}

TEST_F(DispatchTest, PromptCommandChangesThePrompt) {
  session.Start();
  session.Type("PRMPT #\n");
  EXPECT_EQ(session.CommandPane().back(), '\n');
  const std::string pane = session.CommandPane();
  // The pane text ends each row with a line feed, so the prompt is the last byte but one.
  EXPECT_EQ(pane.substr(pane.size() - 2), "#\n");
}

struct PromptCase {
  const char* statement;
  char prompt;
};

class PromptCommandTable : public DispatchTest, public testing::WithParamInterface<PromptCase> {};

TEST_P(PromptCommandTable, TakesOneVisibleByte) {
  session.Start();
  session.Type(std::string(GetParam().statement) + "\n");
  EXPECT_EQ(PromptChar, GetParam().prompt) << GetParam().statement;
  // The prompt is global, and the cases without a usable byte expect to find '>' still in place.
  PromptChar = '>';
}

// Leading blanks are skipped and only the first byte counts, so "!x" gives '!'. The single byte
// 0xB1 is accepted, but 0x81 opens a two-byte CP932 character, which is refused and leaves '>' as
// it was.
INSTANTIATE_TEST_SUITE_P(Statements, PromptCommandTable,
                         testing::Values(PromptCase{"PRMPT $", '$'}, PromptCase{"PRMPT   !x", '!'},
                                         PromptCase{"PRMPT", '>'}, PromptCase{"PRMPT \xB1", '\xB1'},
                                         PromptCase{"PRMPT \x81\x84", '>'}));

TEST_F(DispatchTest, QuestionMarkPromptIsNotTakenForTheContinuationPrompt) {
  session.Start();
  session.Type("PRMPT ?\nPF 'a'\n");
  const std::string pane = session.CommandPane();
  // The output must stand on a row of its own with the new prompt below it. The cursor then sits
  // at column 1, right behind the one-byte prompt.
  EXPECT_EQ(pane.substr(pane.size() - 5), "\na\n?\n") << pane;
  EXPECT_EQ(CursorColumn, 1);
}

TEST_F(DispatchTest, PrintfFormatsWithAmpersandConversions) {
  session.Start();
  // The argument 1F is read as hexadecimal and padded to 001F. &s has no argument left and prints
  // nothing, and the doubled backslash sends \n as two characters for the command to expand.
  session.Type("PF 'a=&d b=&04x &s|\\n',2,1F\n");
  EXPECT_EQ(session.LastOutputLine(), "a=2 b=001F |");
}

TEST_F(DispatchTest, LocateAndClsPlaceTheCursorInTheConsole) {
  session.Start();
  session.Type("SALL\n{AT\nCLS\nLOCATE 5,1\nPF 'here'\n}\nAT\n");
  const int top = ScreenWindowContexts[ScreenConsole].top;
  std::string row;
  // LOCATE counts from the corner of the console window, so 5,1 is column 5 on the row below top,
  // and the four letters fill columns 5 to 8.
  for (int column = 5; column < 9; ++column) row.push_back(static_cast<char>(GetCellChar(column, top + 1)));
  EXPECT_EQ(row, "here");
  EXPECT_EQ(GetCellChar(0, top), ' ');
}

TEST_F(DispatchTest, OutputOnTheLastRowAsksTheGuiToScrollThePane) {
  session.Start();
  session.Type("PF 'a'\n");
  int scrolls = 0;
  for (const GuiRequestCode code : session.frontEnd().served()) scrolls += code == GuiRequestCode::ScrollPane;
  EXPECT_GE(scrolls, 1);
}

TEST_F(DispatchTest, TimeClrRestartsTheLapAfterTheBlank) {
  session.Start();
  session.Type("TIME\n");
  // Makes the lap differ from zero, so that 0.000 after CLR can only come from the restart.
  session.frontEnd().Advance(5000);
  session.Type("TIME CLR\n");
  EXPECT_NE(session.LastOutputLine().find("(LapTime= 0.000 sec)"), std::string::npos) << session.LastOutputLine();
  session.frontEnd().Advance(5000);
  session.Type("time\n");
  // Counted from CLR the lap is 5 seconds; counted from the first TIME it would be 10.
  EXPECT_NE(session.LastOutputLine().find("(LapTime= 5.0"), std::string::npos) << session.LastOutputLine();
}

TEST_F(DispatchTest, CoreCommandWhileACommandRunsIsDropped) {
  // The core command table is global, so both handlers are kept here and put back at the end.
  const CoreCommandHandler savedEvaluate = CoreCommandHandlerFor(CoreEvaluate);
  const CoreCommandHandler savedAddWatch = CoreCommandHandlerFor(CoreAddWatch);
  std::vector<std::uint16_t> served;
  SetCoreCommandHandler(CoreEvaluate, [&] { served.push_back(CoreEvaluate); });
  SetCoreCommandHandler(CoreAddWatch, [&] { served.push_back(CoreAddWatch); });
  session.Start();
  session.Key(0, CoreEvaluate);
  ASSERT_EQ(served, std::vector<std::uint16_t>{CoreEvaluate}) << "served at the line editor's key wait";

  // This loop never ends by itself. It keeps the task busy until key 27 breaks it, which gives the
  // second core command a moment to arrive while a command runs.
  session.Type("SALL\nWHILE{ 1\n");
  session.Key('}', 0);
  session.Key(13, 0, 20);
  ASSERT_EQ(CoreState, CoreBusy);
  session.Key(0, CoreAddWatch, 20);
  ASSERT_EQ(CoreState, CoreBusy);
  EXPECT_EQ(KeyEvent.keyCode, 0) << "taken out of the mailbox";
  session.Key(27, 0);
  ASSERT_EQ(CoreState, CoreWaitingForKey);
  // Takes the task through another round of key waits, where a command that had only been queued
  // would now be served.
  session.Type("PF 'after'\n");
  EXPECT_EQ(served, std::vector<std::uint16_t>{CoreEvaluate}) << "not served later either";
  SetCoreCommandHandler(CoreEvaluate, savedEvaluate);
  SetCoreCommandHandler(CoreAddWatch, savedAddWatch);
}

TEST_F(DispatchTest, ExitAndQCloseTheFrame) {
  session.Start();
  // Q expands to EXIT, so one line covers both names.
  session.Type("Q\n");
  EXPECT_TRUE(session.frontEnd().closeRequested());
}

TEST_F(DispatchTest, EndCodeSavesSettingsAndEndsTheTask) {
  int saves = 0;
  // Counts the saves through the hook; the end code has to trigger exactly one.
  Hooks.SaveDatFile = [&] { ++saves; };
  session.Start();
  session.Key(0, KeyEndTask);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(CoreState, 5);
}

}  // namespace
}  // namespace melotax
