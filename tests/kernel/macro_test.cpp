// Macro definition, calls, nesting, undo and the block statements, typed
// into a running command task.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kernel/macro/arguments.h"
#include "kernel/macro/macro_calls.h"
#include "kernel/macro/macro_store.h"
#include "kernel/macro/statement.h"
#include "kernel/services/error_report.h"
#include "tests/kernel/kernel_session.h"

namespace melotax {
namespace {

// The expected messages are written as CP932 bytes, so the comparison does not depend on how this
// source file is encoded. The leading blank belongs to the message, because LastOutputLine() is
// compared as a whole.
const std::string kBuiltinNameText =
    " \x83\x7D\x83\x4E\x83\x8D\x96\xBC\x82\xAA\x93\xE0\x95\x94\x83\x52\x83\x7D\x83\x93\x83\x68\x82\xC6\x8F\x64\x95\xA1"
    "\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";  // マクロ名が内部コマンドと重複しています
const std::string kNestingText =
    " \x83\x7D\x83\x4E\x83\x8D\x82\xAA\x82\x50\x82\x55\x83\x8C\x83\x78\x83\x8B\x88\xC8"
    "\x8F\xE3\x93\xFC\x82\xEA\x8E\x71\x82\xC9\x82\xC8\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// Expected for both limits of the store: when the text does not fit and when the index has no room
// for another name.
const std::string kStoreFullText =
    " \x83\x7D\x83\x4E\x83\x8D \x83\x6F\x83\x62\x83\x74\x83\x40\x82\xAA\x82\xA2\x82\xC1"
    "\x82\xCF\x82\xA2\x82\xC5\x82\xB7";

class MacroTest : public testing::Test {
 protected:
  // Starts the task with statement echo off, so that what statements print
  // follows the typed line directly.
  void Start(const std::string& options = "") {
    // The options go to the session unchanged; tests that need the echo or a small store call
    // session.Start themselves.
    session.Start(options);
    session.Type("SALL\n");
  }

  bool Printed(const std::string& text) const { return session.CommandPane().find(text) != std::string::npos; }

  KernelSession session;
};

TEST_F(MacroTest, ArgumentsReplacePercentDigits) {
  Start();
  // The brackets keep "b,c" together as one argument, so %2 is "d". %9 was not given and becomes
  // empty, and %% becomes a single percent sign.
  session.Type("{MY\nPF '%0-%1-%2-%9|%%|'\n}\nMY a,[b,c],d\n");
  EXPECT_TRUE(Printed("a-b,c-d-|%|"));
}

TEST_F(MacroTest, LongerNameSortsFirstAndWins) {
  Start();
  session.Type("{X1\nPF '/x1 %0/'\n}\n{X1Y\nPF '/x1y %0/'\n}\nX1YZ\nX1Q\n");
  // The lower index is tried first. With X1 in front, X1YZ would run X1 with the argument "YZ". As
  // it is, X1Y takes the "Z", and X1Q falls through to X1 with "Q"; no blank is needed before an
  // argument.
  EXPECT_LT(FindMacroExact("X1Y"), FindMacroExact("X1"));
  EXPECT_TRUE(Printed("/x1y Z/"));
  EXPECT_TRUE(Printed("/x1 Q/"));
}

TEST_F(MacroTest, RedefinitionUsesTheNewBody) {
  Start();
  const int count = MacroCount;
  // The second definition uses lower case and still replaces MY, so the two together add one
  // entry.
  session.Type("{MY\nPF 'old'\n}\n{my\nPF 'new'\n}\nMY\n");
  EXPECT_EQ(MacroCount, count + 1);
  EXPECT_TRUE(Printed(">MYnew"));
}

TEST_F(MacroTest, BuiltInNameCannotBeRedefined) {
  session.Start();
  const int count = MacroCount;
  // The name is refused on the opening line, before any body is typed.
  session.Type("{D\n");
  EXPECT_EQ(session.LastOutputLine(), kBuiltinNameText);
  EXPECT_EQ(MacroCount, count);
}

TEST_F(MacroTest, UserBodyStartingWithADoubleByteCharacterIsAMacro) {
  session.Start();
  // The body's first byte 0x82 is also the code of WHILE{.
  session.Type("{J\n\x82\xA0\n}\n{K\nJ\nPF 'after'\n}\n");
  const int j = FindMacroExact("J");
  // An ASSERT, because MacroEntryAt below must not be given a negative index.
  ASSERT_GE(j, 0);
  EXPECT_FALSE(MacroEntryAt(j).builtin);
  session.Type("J\n");
  // Running it calls the body line as a statement (an unknown name), not WHILE{.
  EXPECT_EQ(LastErrorCode, 0);
  EXPECT_NE(session.CommandPane().find("\x82\xA0"), std::string::npos);
}

// Defines C01 to C<length>, each calling the next and the last printing "deep", so running C01
// nests exactly length levels. Calling it again with a greater length redefines the old end of the
// chain, which then calls on instead of printing.
void DefineChain(KernelSession& session, int length) {
  for (int i = 1; i <= length; ++i) {
    char line[64];
    if (i < length)
      std::snprintf(line, sizeof line, "{C%02d\nC%02d\n}\n", i, i + 1);
    else
      std::snprintf(line, sizeof line, "{C%02d\nPF 'deep'\n}\n", i);
    session.Type(line);
  }
}

TEST_F(MacroTest, FifteenLevelsRunAndTheSixteenthIsRefused) {
  Start();
  DefineChain(session, 15);
  session.Type("C01\n");
  EXPECT_TRUE(Printed(">C01deep"));
  // C15 now calls C16, so the same C01 goes one level deeper than before.
  DefineChain(session, 16);
  session.Type("C01\n");
  EXPECT_EQ(session.LastOutputLine(), kNestingText);
  // The refusal comes fifteen levels down, and all of them must be left, not only the innermost.
  EXPECT_EQ(MacroDepth, 0);
}

TEST_F(MacroTest, InterruptedDefinitionLeavesTheStoreAsItWas) {
  session.Start();
  session.Type("{GOOD\nPF 'good\\n'\n}\n");
  const int count = MacroCount;
  // The mark shows how much macro text is in use. Comparing it as well as the count catches body
  // lines left behind without an entry.
  const std::size_t mark = MacroTextMark();
  session.Type("{BAD\nPF 'one'\nPF 'two\n");  // the unclosed quote is a format error
  EXPECT_EQ(MacroCount, count);
  EXPECT_EQ(MacroTextMark(), mark);
  EXPECT_LT(FindMacroExact("BAD"), 0);
  // With a definition still pending, the next line typed would be taken as body text and GOOD
  // would not run.
  EXPECT_FALSE(PendingDefinition());
  session.Type("GOOD\n");
  EXPECT_EQ(session.LastOutputLine(), "good");
}

TEST_F(MacroTest, TooLongDefinitionIsRefusedAndTheStoreStaysAsItWas) {
  session.Start("-B,1");  // the smallest store: 3 KB
  session.Type("{KEEP\nPF 'kept\\n'\n}\n");
  const int count = MacroCount;
  const std::size_t mark = MacroTextMark();
  std::string definition = "{HUGE\n";
  // Each line is 206 characters: four for PF, blank and quote, 200 x's, the closing quote and the
  // newline. They are added until the definition alone is at least as long as the whole store.
  const std::string line = "PF '" + std::string(200, 'x') + "'\n";
  while (definition.size() < MacroTextCapacity()) definition += line;
  session.Type(definition);
  EXPECT_NE(session.CommandPane().find(kStoreFullText), std::string::npos);
  EXPECT_EQ(MacroCount, count);
  EXPECT_EQ(MacroTextMark(), mark);
  // KEEP has to run as a statement after the stray brace. Its body prints a newline, so the last
  // output line is exactly "kept".
  session.Type("}\nKEEP\n");
  EXPECT_EQ(session.LastOutputLine(), "kept");
}

TEST_F(MacroTest, IndexFullIsRefusedBeforeInsertion) {
  session.Start("-B,1");
  int refused = -1;
  for (int i = 0; i < MacroIndexCapacity() && refused < 0; ++i) {
    const int before = MacroCount;
    session.Type("{Z" + std::to_string(i) + "\n}\n");
    // A definition that leaves the count unchanged was refused, and the count at that moment is
    // kept. The loop also stops at the index capacity, leaving refused at -1 if nothing was turned
    // away.
    if (MacroCount == before) refused = before;
  }
  // The count includes the built-in names. The refusal comes while two places of the index are
  // still free.
  EXPECT_EQ(refused, MacroIndexCapacity() - 2);
  EXPECT_NE(session.CommandPane().find(kStoreFullText), std::string::npos);
}

TEST_F(MacroTest, RepeatRunsOncePerArgument) {
  Start();
  session.Type("REPEAT{ 1,2,3\nPF '<%0>'\n}\n");
  EXPECT_TRUE(Printed("<1><2><3>"));
}

// Thirty items, three times what a frame keeps as arguments: each is a pass.
TEST_F(MacroTest, RepeatTakesThirtyItems) {
  Start();
  std::string items;
  std::string expected;
  for (int i = 1; i <= 30; ++i) {
    // The comma goes before every item but the first, so no empty item is passed at either end.
    items += (i == 1 ? "" : ",") + std::to_string(i);
    expected += "<" + std::to_string(i) + ">";
  }
  session.Type("REPEAT{ " + items + "\nPF '<%0>'\n}\n");
  EXPECT_TRUE(Printed(expected)) << session.CommandPane();
}

TEST_F(MacroTest, RepeatInsideAMacroUsesDoublePercentForItsOwnArgument) {
  Start();
  // Calling RR x replaces %0 with x and turns %% into %, so REPEAT gets the body 'x%0 '. Its own
  // passes then fill in a and b.
  session.Type("{RR\nREPEAT{ a,b\nPF '%0%%0 '\n}\n}\nRR x\n");
  EXPECT_TRUE(Printed("xa xb"));
}

TEST_F(MacroTest, IfElseTakesOneBranch) {
  Start();
  session.Type("{TT\nIF{ %0\nPF 'then '\n}ELSE{\nPF 'else '\n}\nPF 'end'\n}\nTT 1\nTT 0\n");
  // "end" directly after "then " shows that the other branch printed nothing and that the macro
  // goes on behind the block.
  EXPECT_TRUE(Printed(">TT 1then end"));
  EXPECT_TRUE(Printed(">TT 0else end"));
  // Leaving the block by either branch must bring the IF depth back to zero.
  EXPECT_EQ(IfDepth, 0);
}

TEST_F(MacroTest, ElseIfChainsPickTheFirstTrueCondition) {
  Start();
  session.Type("{TT\nIF{ %0==1\nPF 'one'\n}ELSEIF{ %0==2\nPF 'two'\n}ELSE{\nPF 'many'\n}\n}\nTT 1\nTT 2\nTT 3\n");
  // The newline after "one" matters: without it a second branch printing as well would still
  // match.
  EXPECT_TRUE(Printed(">TT 1one\n"));
  EXPECT_TRUE(Printed(">TT 2two\n"));
  EXPECT_TRUE(Printed(">TT 3many\n"));
}

TEST_F(MacroTest, WhileZeroSkipsAndDoWhileRunsOnce) {
  Start();
  session.Type("WHILE{ 0\nPF 'never'\n}\nDO{\nPF 'once'\n}WHILE 0\n");
  // The word also stands in the typed body, so the search includes the closing brace typed at the
  // "?" prompt, which output of the loop would follow directly.
  EXPECT_FALSE(Printed("?}never"));
  EXPECT_TRUE(Printed("?}WHILE 0once"));
}

TEST_F(MacroTest, BreakEndsTheInnermostLoop) {
  Start();
  // BREAK stands inside IF{ but ends the REPEAT around it: 3 is not printed. The macro itself goes
  // on, so the bar still is.
  session.Type("{BB\nREPEAT{ 1,2,3\nPF '%%0'\nIF{ %%0==2\nBREAK\n}\n}\nPF '|'\n}\nBB\n");
  EXPECT_TRUE(Printed(">BB12|"));
}

TEST_F(MacroTest, EscEndsALoopThatRunsForEver) {
  Start();
  session.Type("WHILE{ 1\nPF 'x'\n");
  // The loop starts with the Enter after this brace and does not end by itself, so the brace and
  // Enter are sent as single keys, apart from the typed text.
  session.Key('}', 0);
  session.Key(13, 0, 20);
  EXPECT_EQ(CoreState, CoreBusy);
  session.Key(27, 0);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  EXPECT_EQ(MacroDepth, 0);
  // A statement that runs normally shows that Esc brought the task back to a working prompt.
  session.Type("PF 'after'\n");
  EXPECT_TRUE(Printed(">PF 'after'after"));
}

TEST_F(MacroTest, CtrlSPausesARunningMacroUntilAnyKey) {
  Start();
  session.Type("WHILE{ 1\nPF 'x'\n");
  session.Key('}', 0);
  session.Key(13, 0, 20);
  ASSERT_EQ(CoreState, CoreBusy);
  session.Key(0x13, 0, 20);
  EXPECT_EQ(CoreState, CoreWaitingForKey) << "paused";
  // A paused macro and an idle prompt both report CoreWaitingForKey; only the depth of 1 tells
  // them apart.
  EXPECT_EQ(MacroDepth, 1);
  // The key only resumes the loop. Esc is needed to end it, as below.
  session.Key('a', 0, 20);
  EXPECT_EQ(CoreState, CoreBusy) << "running again";
  session.Key(27, 0);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  EXPECT_EQ(MacroDepth, 0);
}

TEST_F(MacroTest, KillRemovesAUserMacroAndKeepsTheOthersWorking) {
  Start();
  session.Type("{AA\nPF 'aa'\n}\n{BB\nPF 'bb'\n}\n{CC\nPF 'cc'\n}\n");
  const int count = MacroCount;
  const std::size_t mark = MacroTextMark();
  session.Type("KILL bb\n");
  EXPECT_EQ(MacroCount, count - 1);
  EXPECT_LT(FindMacroExact("BB"), 0);
  // Twelve bytes are given back: two for the name, eight for the body line with its '\r', and two
  // more for the entry.
  EXPECT_EQ(MacroTextMark(), mark - std::strlen("BB") - std::strlen("PF 'bb'\r") - 2);
  // AA was defined before the removed macro and CC after it, so this checks the text on both sides
  // of the gap.
  session.Type("AA\nCC\n");
  EXPECT_TRUE(Printed(">AAaa"));
  EXPECT_TRUE(Printed(">CCcc"));
}

TEST_F(MacroTest, KillOfABuiltInOrUnknownNameSaysItIsNotDefined) {
  Start();
  const int count = MacroCount;
  session.Type("KILL d\n");
  EXPECT_EQ(MacroCount, count);
  // The name was typed as "d" and comes back in upper case.
  EXPECT_EQ(session.LastOutputLine(),
            "D \x82\xCD\x93\x6F\x98\x5E\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1");
}

TEST_F(MacroTest, KillStarReloadsTheBuiltInsOnly) {
  Start();
  session.Type("{AA\nPF 'aa'\n}\nKILL *\n");
  // The exact number of built-in names; adding or removing one changes this value.
  EXPECT_EQ(MacroCount, 116);
  EXPECT_LT(FindMacroExact("AA"), 0);
  session.Type("PF 'still'\n");
  EXPECT_TRUE(Printed("still"));
}

// A one-variable stand-in for the symbol statement and the evaluator: "I=0",
// "I=I+1" and the condition "I<n".
int loopVariable = 0;

// Returns 1 or 0 for "I<n" and reads other text as a plain number. ReadPlainNumber sets end in
// both cases, so the caller learns where the expression stopped.
std::uint32_t LoopConditionEvaluator(const char* text, const char** end) {
  if (text[0] == 'I' && text[1] == '<') {
    const std::uint32_t limit = ReadPlainNumber(text + 2, end);
    return loopVariable < static_cast<int>(limit) ? 1 : 0;
  }
  return ReadPlainNumber(text, end);
}

void LoopSymbolStatement() {
  // The whole rest of the line must equal one of the two statements; only leading blanks are
  // skipped. Other text sets ErrorFlag, so it counts as a failing statement.
  const std::string statement = SkipBlanksPtr(CommandLine);
  if (statement == "I=0")
    loopVariable = 0;
  else if (statement == "I=I+1")
    ++loopVariable;
  else
    ErrorFlag = 1;
}

TEST_F(MacroTest, ForRunsInitOnceThenBodyAndStepWhileTheConditionHolds) {
  // A start value that fails I<3: if the first part did not run, the body would not run even once.
  loopVariable = 99;
  Hooks.SymbolStatement = LoopSymbolStatement;
  SetNumberEvaluator(LoopConditionEvaluator);
  Start();
  session.Type("FOR{ I=0,I<3,I=I+1\nPF '<body>'\n}\n");
  SetNumberEvaluator(nullptr);
  const std::string pane = session.CommandPane();
  EXPECT_EQ(loopVariable, 3);
  EXPECT_TRUE(Printed("<body><body><body>")) << pane;
  EXPECT_FALSE(Printed("<body><body><body><body>")) << pane;
  EXPECT_EQ(LastErrorCode, 0);
}

struct RefusedBlockCase {
  const char* statement;
};

// MacroTest is a plain fixture, so the parameter interface is added beside it to allow TEST_P.
class RefusedBlockTest : public MacroTest, public testing::WithParamInterface<RefusedBlockCase> {};

// A refused block statement runs nothing and ends as a failing statement.
TEST_P(RefusedBlockTest, RunsNothing) {
  Start();
  session.Type(std::string(GetParam().statement) + "\n");
  const std::string pane = session.CommandPane();
  // Equal first and last positions mean at most one match, the typed line. Statements without the
  // word give npos twice and pass as well.
  EXPECT_EQ(pane.find("ran"), pane.rfind("ran")) << "only the echo shows it: " << pane;
  EXPECT_EQ(session.LastOutputLine(), " \x83\x52\x83\x7D\x83\x93\x83\x68 \x83\x47\x83\x89\x81\x5B");
  EXPECT_EQ(MacroDepth, 0);
}

// Each case has the wrong number of parts: FOR{ takes three, WHILE{ exactly one and DO{ none,
// while REPEAT{ and IF{ cannot be empty. The second FOR{ puts a printing statement first, to show
// that even the opening part does not run.
INSTANTIATE_TEST_SUITE_P(Statements, RefusedBlockTest,
                         testing::Values(RefusedBlockCase{"FOR{ 0"}, RefusedBlockCase{"FOR{ PF 'ran',1,2,3"},
                                         RefusedBlockCase{"WHILE{"}, RefusedBlockCase{"WHILE{ 1,2"},
                                         RefusedBlockCase{"DO{ 1"}, RefusedBlockCase{"REPEAT{"},
                                         RefusedBlockCase{"IF{"}));

TEST_F(MacroTest, ClosingBraceWithoutIfSetsTheErrorFlagSilently) {
  Start();
  session.Type("}\n");
  EXPECT_EQ(LastErrorCode, 1);
  // The next prompt follows the typed brace at once, so no message was printed although the error
  // code is 1.
  EXPECT_TRUE(Printed(">}\n>"));
}

TEST_F(MacroTest, DefinitionInsideAMacroIsRefused) {
  session.Start();
  // While OUTER is being defined, the inner definition is only stored as body text with its own
  // closing brace. The refusal comes when OUTER runs.
  session.Type("{OUTER\n{INNER\n}\n}\nOUTER\n");
  EXPECT_LT(FindMacroExact("INNER"), 0);
  EXPECT_EQ(session.LastOutputLine(),
            " \x83\x7D\x83\x4E\x83\x8D\x93\xE0\x82\xC5\x82\xCC\x83\x7D\x83\x4E\x83\x8D\x92\xE8\x8B\x60\x82\xCD\x82\xC5"
            "\x82\xAB\x82\xDC\x82\xB9\x82\xF1");
}

TEST_F(MacroTest, FailingBuiltInStatementInAMacroEndsTheMacro) {
  Start();
  // PF without a format fails, and the statement after it must not run.
  session.Type("{FF\nPF\nPF 'not reached'\n}\nFF\n");
  const std::string pane = session.CommandPane();
  EXPECT_EQ(pane.find("not reached"), pane.rfind("not reached")) << "only the typed definition shows it";
  EXPECT_EQ(MacroDepth, 0);
}

}  // namespace
}  // namespace melotax
