// The symbol statement typed into a running command task with the symbol
// database behind it: defining, changing, asking for and deleting user
// symbols, and the loops whose counters are such symbols.
#include "symbols/bindings/symbol_statement.h"

#include <gtest/gtest.h>

#include "kernel/macro/arguments.h"
#include "kernel/macro/statement.h"
#include "symbols/bindings/kernel_binding.h"
#include "tests/kernel/kernel_session.h"

namespace melotax {
namespace {

// The messages are spelled as raw bytes so that they compare byte for byte with the pane, whatever
// encoding the compiler assumes for the source.
const std::string kDefined =
    " \x83\x56\x83\x93\x83\x7B\x83\x8B\x82\xF0\x93\x6F\x98\x5E\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
const std::string kDataError = " \x83\x66\x81\x5B\x83\x5E\x8E\x77\x92\xE8\x82\xAA\x8C\xEB\x82\xE8\x82\xC5\x82\xB7";
const std::string kCommandError = " \x83\x52\x83\x7D\x83\x93\x83\x68 \x83\x47\x83\x89\x81\x5B";

class SymbolStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSymbolHooks();
    session = std::make_unique<KernelSession>();
    session->Start();
  }
  // The evaluator is set through a free function and so outlives the session. It is cleared after
  // the session is gone, and later tests in the same program do not inherit it.
  void TearDown() override {
    session.reset();
    SetNumberEvaluator(nullptr);
  }
  // The rows a typed statement printed between its echo and the next prompt.
  std::string Run(const std::string& line) {
    session->Type(line + "\n");
    std::string pane = session->CommandPane();
    // The search runs backwards because a test may type the same statement twice, as with ".
    // LIMIT=CAN"; the latest echo is the one wanted. Without an echo the whole pane is returned,
    // so the failure message shows it.
    const std::size_t echo = pane.rfind(">" + line + "\n");
    if (echo == std::string::npos) return pane;
    // The 2 covers the '>' before the echo and the line break after it.
    pane = pane.substr(echo + line.size() + 2);
    // Relies on the pane ending in a prompt of two characters; use Run for statements that return
    // to the prompt.
    pane.resize(pane.size() - 2);  // the new prompt
    if (!pane.empty() && pane.back() == '\n') pane.pop_back();
    return pane;
  }
  // For a user symbol the address field of the global table carries its value.
  bool Defined(const char* name, uint32_t& address) { return Symbols().globals.LookupAddress(name, address); }

  std::unique_ptr<KernelSession> session;
};

TEST_F(SymbolStatementTest, DefinesChangesAndDeletesAUserSymbol) {
  uint32_t value = 0;
  // The radix is hexadecimal: 10 is stored as 0x10, printed by &d as 16, and one more gives 17.
  EXPECT_EQ(Run(". LIMIT=10"), kDefined);
  ASSERT_TRUE(Defined("LIMIT", value));
  EXPECT_EQ(value, 0x10u) << "plain numbers in the command radix";
  EXPECT_EQ(Run("PF '&d',LIMIT"), "16");
  EXPECT_EQ(Run(". LIMIT = LIMIT+1"), kDefined);
  EXPECT_EQ(Run("PF '&d',LIMIT"), "17");
  EXPECT_EQ(Run(". LIMIT=CAN"), "");
  EXPECT_FALSE(Defined("LIMIT", value));
  EXPECT_EQ(Run("PF '&d',LIMIT"), "\n" + kCommandError) << "PF starts its line before the argument fails";
  EXPECT_EQ(Run(". LIMIT=CAN"), kDataError) << "no such symbol to delete";
}

TEST_F(SymbolStatementTest, AnAssignmentToNoRegisterIsASymbolStatement) {
  uint32_t value = 0;
  EXPECT_EQ(Run("COUNT=2*3"), kDefined);
  ASSERT_TRUE(Defined("COUNT", value));
  EXPECT_EQ(value, 6u);
}

TEST_F(SymbolStatementTest, ANameAloneAsksForTheValue) {
  // The first line leaves the statement waiting and the second is read as its answer, so Type is
  // used instead of Run. 1F is taken as hexadecimal.
  session->Type(". ASKED\n");
  session->Type("1F\n");
  uint32_t value = 0;
  ASSERT_TRUE(Defined("ASKED", value));
  EXPECT_EQ(value, 0x1Fu);
}

struct RefusedCase {
  const char* statement;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.statement; }

class RefusedSymbolStatement : public SymbolStatementTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSymbolStatement, EndsWithMessage1AndDefinesNothing) {
  // Comparing the count before and after catches a symbol that was entered before its value turned
  // out to be bad.
  const std::uint32_t count = Symbols().globals.Count();
  EXPECT_EQ(Run(GetParam().statement), kDataError);
  EXPECT_EQ(Symbols().globals.Count(), count);
}

// The rows lack a name, hold an expression that breaks off, and lack a value.
INSTANTIATE_TEST_SUITE_P(Statements, RefusedSymbolStatement,
                         ::testing::Values(RefusedCase{". =5"}, RefusedCase{". BAD=("}, RefusedCase{". EMPTY="}));

TEST_F(SymbolStatementTest, ALoneDotIsNoStatement) { EXPECT_EQ(Run("."), kCommandError); }

TEST_F(SymbolStatementTest, LoopCountersAreSymbolsAndMacrosDefineQuietly) {
  session->Type("SALL\n");
  session->Type("FOR{ I=0,I<3,I=I+1\nPF '<&d>',I\n}\n");
  EXPECT_NE(session->CommandPane().find("<0><1><2>"), std::string::npos) << session->CommandPane();
  // Typed at the prompt, the same assignment would print kDefined; run from the macro it stores 5
  // in silence.
  session->Type("{SETK\n. K=5\n}\n");
  EXPECT_EQ(Run("SETK"), "") << "no confirmation inside a macro";
  uint32_t value = 0;
  ASSERT_TRUE(Defined("K", value));
  EXPECT_EQ(value, 5u);
}

}  // namespace
}  // namespace melotax
