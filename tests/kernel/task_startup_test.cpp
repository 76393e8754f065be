// The command task's start-up: the order of its steps, the screen it leaves
// and the state in which the first key wait finds it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/macro/macro_store.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/task/command_task.h"
#include "kernel/task/polling.h"
#include "tests/kernel/kernel_session.h"

namespace melotax {
namespace {

// Copied while the key bar hook runs, because later steps of the start-up can move the cursor
// again.
struct Geometry {
  int windowTop = 0;
  int codeBottom = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
};

TEST(TaskStartUp, RunsItsStepsInOrderAndWaitsForTheFirstKey) {
  KernelSession session;
  std::vector<std::string> steps;
  Geometry placed;
  // 0xEE is neither a blank nor 0, so the later check for 0 proves that the hook really read the
  // cell.
  std::uint8_t clearedChar = 0, clearedAttr = 0, beyondChar = 0xEE;
  // The hooks must be in place before Start, which runs the whole start-up; each one records its
  // step in the order of the calls.
  Hooks.InitTargetEnvironment = [&](int mode) { steps.push_back("target " + std::to_string(mode)); };
  Hooks.InitSymbolDb.Add("test", [&] { steps.push_back("symbols"); });
  Hooks.OpenKeyFiles = [&] { steps.push_back("key files"); };
  Hooks.ShowFunctionKeyBar = [&] {
    steps.push_back(EchoOn ? "key bar, echo on" : "key bar, echo off");
    placed = {WindowTop, ScreenWindowContexts[ScreenCodePane].bottom, CursorRow, CursorColumn};
    // Row ScreenRows is the last one blanked, counting from 0, and the row after it must be
    // untouched.
    clearedChar = GetCellChar(7, ScreenRows);
    clearedAttr = GetCellAttr(7, ScreenRows);
    beyondChar = GetCellChar(7, ScreenRows + 1);
  };
  Hooks.ShowMonitorVersion = [&] { steps.push_back("banner"); };
  Hooks.SetCodeViewMode = [&](int mode) { steps.push_back("view mode " + std::to_string(mode)); };
  Hooks.ShowDisassemblyAt = [&](std::uint32_t address) {
    steps.push_back("disassembly at " + std::to_string(address));
  };
  Hooks.LoadDatFile = [&] { steps.push_back(EchoOn ? "settings, echo on" : "settings, echo off"); };
  Hooks.ReportPendingStop = [&] { steps.push_back("pending stop"); };

  session.Start();

  // Echo is on for the key bar and off while the settings load; the check of EchoOn below shows
  // that it is switched on again.
  EXPECT_EQ(steps, (std::vector<std::string>{"target 0", "symbols", "key files", "key bar, echo on", "banner",
                                             "view mode 1", "disassembly at 0", "settings, echo off", "pending stop"}));
  // 16 + 24 rows: the command pane starts at 40 x 10 / 13, the code pane ends above it.
  EXPECT_EQ(placed.windowTop, 30);
  // 40 * 10 / 13 is 30 in whole numbers, so the code pane ends at row 29.
  EXPECT_EQ(placed.codeBottom, 29);
  EXPECT_EQ(placed.cursorRow, 39);
  EXPECT_EQ(placed.cursorColumn, 0);
  // The first ScreenRows + 1 rows are blanked, no more.
  EXPECT_EQ(clearedChar, ' ');
  EXPECT_EQ(clearedAttr, 7);
  EXPECT_EQ(beyondChar, 0);

  EXPECT_EQ(CoreState, CoreWaitingForKey);
  EXPECT_EQ(MacroCount, 116);
  EXPECT_EQ(EchoOn, 1);
  EXPECT_EQ(MainLoopStarted, 1u);
  EXPECT_EQ(PromptChar, '>');
  EXPECT_EQ(CheckClock.interval, 1000u);
  EXPECT_EQ(LastOutChar, '>');
  EXPECT_EQ(CursorRow, ScreenRows - 1);
  // The prompt fills column 0 of the bottom row, so the cursor waits in column 1.
  EXPECT_EQ(CursorColumn, 1);
}

}  // namespace
}  // namespace melotax
