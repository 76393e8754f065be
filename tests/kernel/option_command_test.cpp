// OPTION and the mode table behind it, and the function-key bar request.
#include "kernel/services/option_command.h"

#include <string>

#include <gtest/gtest.h>

#include "kernel/input/key_input.h"
#include "kernel/task/startup_options.h"
#include "tests/kernel/kernel_session.h"
#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

// Each row sets the mode itself, so one session serves them all. Text after a matching start is
// ignored ("ONWARD" turns 0 into 1), surrounding blanks are skipped, and the first of two
// arguments decides: "OFF,ON" ends at 0. Rejected words such as "MAYBE" leave the mode as it was.
TEST(OptionCommandTest, ArgumentsSetTheCaseModeOrReportInvalidData) {
  // clang-format off
  const struct {
    const char* argument;
    std::uint16_t startCase, caseAfter;
    bool error;
  } cases[] = {
      {"off", 1, 0, false},     {"ONWARD", 0, 1, false}, {"", 1, 1, true},        {"1", 1, 1, true},
      {",ON", 1, 1, false},     {"OFF,ON", 1, 0, false}, {"  off  ", 1, 0, false}, {"MAYBE", 0, 0, true},
  };
  // clang-format on
  KernelSession session;
  session.Start();
  for (const auto& c : cases) {
    CaseSensitive = c.startCase;
    session.Type(std::string("OPTION ") + c.argument + "\n");
    EXPECT_EQ(CaseSensitive, c.caseAfter) << c.argument;
    const bool reported = session.LastOutputLine().find("\x83\x66\x81\x5b\x83\x5e") != std::string::npos;  // "データ"
    EXPECT_EQ(reported, c.error) << c.argument << ": " << session.LastOutputLine();
  }
  // The mode is a global that outlives the session, and the last row leaves it at 0.
  CaseSensitive = 1;
}

TEST(OptionStateTest, ReadingAndWritingBackLeavesEveryModeAsItWas) {
  // Words with all low bits clear, all set and mixed: the write-back must keep even bits that no
  // option row stands for.
  const std::uint16_t words[] = {0x40, 0x00, 0xB2, 0x7F, 0xFF};
  for (const std::uint16_t word : words) {
    ExecModeWord = word;
    CaseSensitive = 0;
    // Both models differ from the values put back at the end, so falling back to those would be
    // noticed.
    CodeModel = 2;
    DataModel = 4;
    OptionState state{};
    GetOptionState(state);
    ApplyOptionState(state);
    EXPECT_EQ(ExecModeWord, word) << word;
    EXPECT_EQ(CaseSensitive, 0);
    EXPECT_EQ(CodeModel, 2);
    EXPECT_EQ(DataModel, 4);
  }
  ExecModeWord = 0x40;
  CaseSensitive = 1;
  CodeModel = 1;
  DataModel = 2;
}

// A refusal is silent: the row keeps its old value, here the 0 from initialization.
TEST(OptionStateTest, RowsRefuseWhatTheyCannotTake) {
  OptionState state{};
  ToolchainKind = 16;
  SetOptionValue(1, 2, state);
  EXPECT_EQ(state[1], 0);  // no toolchain chosen: execution mode stays 0
  ToolchainKind = 4;
  SetOptionValue(1, 2, state);
  EXPECT_EQ(state[1], 2);
  SetOptionValue(3, 1, state);
  EXPECT_EQ(state[3], 0);  // the display swap takes no value
  SetOptionValue(4, 1, state);
  EXPECT_EQ(state[4], 1);
  ToolchainKind = 16;
}

class KeyBarTest : public ServiceTest {};

TEST_F(KeyBarTest, PostsTheBarNumberExceptForShiftCtrl) {
  const struct {
    std::uint16_t bar;
    int posted;  // -1: nothing
  } cases[] = {{0, 0}, {10, 1}, {20, 2}, {0x8000, -1}};
  for (const auto& c : cases) {
    // Bar 0 is a real request, so -1 marks that no answer ran.
    int posted = -1;
    front_.ScriptAnswer(GuiRequestCode::FunctionKeyBar,
                        [&](GuiRequestRecord& request) { posted = static_cast<int>(request.params.w[0]); });
    FunctionKeyBar = c.bar;
    // The request needs the command task, whose yield lets the front end answer before the check
    // below.
    RunAsCmdTask([] {
      ShowFunctionKeyBar();
      YieldToGui();
    });
    EXPECT_EQ(posted, c.posted) << c.bar;
  }
  FunctionKeyBar = 0;
}

}  // namespace
}  // namespace melotax
