/*
 * Checks the symbol subsystem from the command kernel's side, once InstallSymbolHooks has bound
 * the two together. Tests put symbols and modules straight into Symbols(), then go through the
 * kernel's own entry points: Hooks, KeyHooks, the command handler table and EvaluateNumber. All of
 * these are process-wide, so the fixture saves the hook tables, starts each test on a newly
 * initialised database and puts the tables back afterwards. Hooks.AfterCommand is what sorts the
 * symbol index, so tests that depend on address order call it after adding symbols.
 */
#include "symbols/bindings/kernel_binding.h"

#include <gtest/gtest.h>

#include "kernel/input/key_hooks.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/option_command.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {
namespace {

class KernelBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copies must be taken before InstallSymbolHooks runs, or TearDown would put the installed
    // hooks back instead of the earlier ones.
    saved_ = Hooks;
    savedKeys_ = KeyHooks;
    savedHandlers_ = CommandHandlers;
    savedTarget_ = EvalTargetHooks;
    InstallSymbolHooks();
    Hooks.InitSymbolDb();
    ErrorFlag = 0;
    // Set before each test because one of them switches to radix 10; with 16, the text "10" reads
    // as sixteen.
    Radix = 16;
  }
  void TearDown() override {
    Hooks = saved_;
    KeyHooks = savedKeys_;
    CommandHandlers = savedHandlers_;
    EvalTargetHooks = savedTarget_;
    // The evaluator has no saved copy, so it is cleared rather than restored.
    SetNumberEvaluator(nullptr);
    ErrorFlag = 0;
  }
  // Runs the DEF command on a line as the dispatcher would; returns its output.
  std::string RunDefine(const char* argument) {
    // The handler reads its argument through ParseCursor, so the text is copied into a member
    // buffer that outlives this call; anything past 255 characters is cut off.
    std::snprintf(line_, sizeof line_, "%s", argument);
    ParseCursor = line_;
    // One byte beyond the limit leaves room for the terminator that the conversion to std::string
    // relies on.
    char captured[kCaptureLimit + 1];
    BeginCaptureOutput(captured);
    CommandHandlerFor(CommandCode::Define)();
    EndCaptureOutput();
    return captured;
  }
  // Calls the evaluator directly instead of through the kernel's EvaluateNumber. A failure is
  // recorded against the test, but the value is still returned.
  uint32_t EvaluateC(const char* text) {
    ValueRecord v;
    EXPECT_EQ(ExpressionEvaluator().EvaluateExpression(v, 0, text, false), 0) << text;
    return v.value;
  }
  char line_[256] = {};
  SubsystemHooks saved_;
  KeyActionHooks savedKeys_;
  std::array<CommandHandler, kCommandHandlerCount> savedHandlers_;
  EvaluatorTargetHooks savedTarget_;
};

TEST_F(KernelBinding, NumericArgumentsGoThroughTheEvaluator) {
  Symbols().globals.Add("main", 0x80001000, 0);
  Hooks.AfterCommand();
  const char* end = nullptr;
  // The offset is hexadecimal: 0x80001000 plus 0x10.
  EXPECT_EQ(EvaluateNumber("main+10", &end), 0x80001010u);
  EXPECT_EQ(ErrorFlag, 0);
  EXPECT_STREQ(end, "");
  EXPECT_EQ(EvaluateNumber("(2*3))", &end), 6u);  // a stray ')' ends the expression
  EXPECT_STREQ(end, ")");
  Radix = 10;
  EXPECT_EQ(EvaluateNumber("10", &end), 10u);
  // The 16-bit code is sign-extended: 0xFFFE is -2, which becomes 0xFFFFFFFE.
  LastErrorCode = 0xFFFE;
  EXPECT_EQ(EvaluateNumber("__ERR__", &end), 0xFFFFFFFEu);
  LastErrorCode = 0;
}

TEST_F(KernelBinding, EvaluatorErrorsSetTheErrorFlag) {
  const char* end = nullptr;
  EvaluateNumber("(1", &end);
  EXPECT_EQ(ErrorFlag, 1);
}

TEST_F(KernelBinding, TargetHooksReachMemoryAndRegisters) {
  // Register number 32 is the PC, so _PC must come back as this value.
  EvalTargetHooks.readRegister = [](unsigned n) { return n == 32 ? 0x80000400u : 0u; };
  EvalTargetHooks.readTarget = [](uint32_t address, uint8_t* out, uint32_t count) {
    // Each byte holds the low byte of its own address, so the four bytes at 0x10 are 10 11 12 13
    // and read lowest byte first as 0x13121110.
    for (uint32_t i = 0; i < count; ++i) out[i] = uint8_t(address + i);
    return true;
  };
  const char* end = nullptr;
  EXPECT_EQ(EvaluateNumber("_PC", &end), 0x80000400u);
  EXPECT_EQ(EvaluateNumber("*10", &end), 0x13121110u);
}

TEST_F(KernelBinding, LineConstantsFollowTheCodeWindowsFile) {
  ModuleTable& modules = Symbols().modules;
  modules.AddModule("main.c", nullptr);
  modules.AddLine(7, 0x80001000);
  modules.CloseModule();
  modules.AddModule("util.c", nullptr);
  modules.AddLine(7, 0x80002000);
  modules.CloseModule();
  Hooks.AfterCommand();
  const char* end = nullptr;
  EXPECT_EQ(EvaluateNumber(".7", &end), 0x80001000u);
  EvalTargetHooks.codeWindowFile = [] { return std::optional<std::string>("UTIL.C"); };
  EXPECT_EQ(EvaluateNumber(".7", &end), 0x80002000u);
  EXPECT_EQ(ErrorFlag, 0);
}

TEST_F(KernelBinding, ASymbolResetLeavesTheCodeViewShowingNothing) {
  int resets = 0;
  const std::function<void()> saved = AfterSymbolReset;
  // The installed handler is wrapped, not replaced, since it is the one that clears CodeViewMode.
  AfterSymbolReset = [&resets, saved] {
    saved();
    ++resets;
  };
  CodeViewMode = 2;
  Symbols().ResetForLoad();
  EXPECT_EQ(CodeViewMode, 0);
  CodeViewMode = 1;
  Hooks.InitSymbolDb();
  EXPECT_EQ(CodeViewMode, 0);
  EXPECT_EQ(resets, 2);
  // The fixture does not save this hook, and the wrapper refers to the local counter, so it must
  // be put back before the test returns.
  AfterSymbolReset = saved;
}

TEST_F(KernelBinding, AfterCommandSortsTheSymbolIndex) {
  // Adding the higher address first leaves the index out of order.
  Symbols().globals.Add("b", 0x200, 0);
  Symbols().globals.Add("a", 0x100, 0);
  EXPECT_EQ(Symbols().globals.State(), SymbolIndexState::NeedsSort);
  Hooks.AfterCommand();
  EXPECT_EQ(Symbols().globals.State(), SymbolIndexState::InOrder);
  EXPECT_EQ(Symbols().AddressToSymbol(0x104, true), "a+4");
}

TEST_F(KernelBinding, DefineCommandDefinesListsDeletesAndClears) {
  struct Step {
    const char* argument;
    int errorFlag;
    const char* output;
  };
  // The steps build on each other, so their order matters: a name with a text defines, with a
  // comma or a blank between them and the comment dropped; a bare name deletes and is an error if
  // unknown; blanks list; and * clears all.
  const Step steps[] = {
      {"SIZE 10", 0, ""},
      {"TWICE, SIZE*2  /* doubled */", 0, ""},
      {"", 0, "\n#define SIZE 10\n#define TWICE SIZE*2"},
      {"NOSUCH", 1, ""},
      {"SIZE", 0, ""},
      {"  ", 0, "\n#define TWICE SIZE*2"},
      {"*", 0, ""},
      {"", 0, ""},
  };
  for (const Step& step : steps) {
    ErrorFlag = 0;
    EXPECT_EQ(RunDefine(step.argument), step.output) << step.argument;
    EXPECT_EQ(ErrorFlag, step.errorFlag) << step.argument;
  }
}

TEST_F(KernelBinding, DefinedMacrosReachTheEvaluator) {
  RunDefine("SIZE 10");
  // The result is 20, not 32, so the macro's 10 is read as decimal here even though Radix is 16.
  EXPECT_EQ(EvaluateC("SIZE*2"), 20u);
}

TEST_F(KernelBinding, DefineTextsTravelThroughTheSettingsFile) {
  RunDefine("A 1");
  RunDefine("B 2");
  std::vector<std::string> texts = KeyHooks.DefineTexts();
  EXPECT_EQ(texts, (std::vector<std::string>{"A 1", "B 2"}));
  RunDefine("*");
  // The empty text is skipped, neither defined nor counted as an error.
  KeyHooks.RestoreDefineTexts({"C 3", "", "D 4"});
  EXPECT_EQ(KeyHooks.DefineTexts(), (std::vector<std::string>{"C 3", "D 4"}));
  EXPECT_EQ(EvaluateC("C+D"), 7u);
}

TEST_F(KernelBinding, OptionCaseModeReachesNameLookUps) {
  Symbols().globals.Add("main", 0x100, 0);
  // True asks for exact case, so MAIN misses main; after false it finds record 1.
  KeyHooks.CaseModeChanged(true);
  EXPECT_EQ(Symbols().globals.Find("MAIN", NameMatchMode::Default), 0u);
  KeyHooks.CaseModeChanged(false);
  EXPECT_EQ(Symbols().globals.Find("MAIN", NameMatchMode::Default), 1u);
  KeyHooks.CaseModeChanged(true);
}

TEST_F(KernelBinding, StartUpTakesTheCaseMode) {
  const uint16_t saved = CaseSensitive;
  // InitSymbolDb copies the kernel's flag into the database settings, so the flag has to change
  // before the call.
  CaseSensitive = 0;
  Hooks.InitSymbolDb();
  EXPECT_FALSE(Symbols().settings.caseSensitive);
  CaseSensitive = saved;
  Hooks.InitSymbolDb();
  EXPECT_TRUE(Symbols().settings.caseSensitive);
}

TEST_F(KernelBinding, CompletionSeesGlobalNamesInAddressOrder) {
  Symbols().globals.Add("later", 0x200, 0);
  Symbols().globals.Add("first", 0x100, 0);
  Hooks.AfterCommand();
  ASSERT_EQ(KeyHooks.GlobalSymbolCount(), 2u);
  // Ranks count from 0 in address order, not in the order of adding, and a rank past the end gives
  // an empty name.
  EXPECT_EQ(KeyHooks.GlobalSymbolNameAtRank(0), "first");
  EXPECT_EQ(KeyHooks.GlobalSymbolNameAtRank(1), "later");
  EXPECT_EQ(KeyHooks.GlobalSymbolNameAtRank(2), "");
}

}  // namespace
}  // namespace melotax
