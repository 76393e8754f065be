// The whole debugger in the test's own process: the link to the simulated
// board, every subsystem installed and the command task run headless with a
// MIPS program loaded. Calls the windows make between task steps (the GUI's
// side) are made from the test.
#pragma once

#include <array>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "debug/install_debugger.h"
#include "debug/run/run_hooks.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"
#include "symbols/database/symbol_db.h"
#include "tests/kernel/kernel_session.h"
#include "tests/support/board_fixture.h"
#include "tests/support/board_link.h"
#include "tests/support/program_paths.h"

namespace melotax::test {

class DebuggerInProcess : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    if (HasFatalFailure()) return;
    link = std::make_unique<BoardLink>(board(), "-COM1:3");
    ASSERT_TRUE(link->opened());
    InstallDebuggerSubsystems();
    session = std::make_unique<KernelSession>();
    session->Start("-COM1:3 -SD" + ProjectPath("target/demo"));
    session->Type("L " + MipsProgram(ProgramName()) + "\n");
    ASSERT_NE(session->CommandPane().find("Complete"), std::string::npos) << session->CommandPane();
  }
  void TearDown() override {
    session.reset();
    link.reset();
    // The installs above go again with the next test's board.
    Hooks = savedHooks;
    KeyHooks = savedKeyHooks;
    RunHooks = savedRunHooks;
    LoadHooks = savedLoadHooks;
    EvalTargetHooks = savedEvalHooks;
    CommandHandlers = savedHandlers;
  }

  // The MIPS program the session loads.
  virtual std::string ProgramName() const { return "demo"; }

  // The task resumes from its key wait once, as at the GUI's next event.
  void Step() {
    StepCmdTask(session->frontEnd(), false);
    for (int tick = 0; tick < 200 && CoreState == CoreBusy; ++tick) {
      session->frontEnd().Advance(55);
      StepCmdTask(session->frontEnd(), false);
    }
  }
  std::uint32_t SymbolAddress(const char* name) {
    std::uint32_t address = 0;
    EXPECT_TRUE(Symbols().globals.LookupAddress(name, address)) << name;
    return address;
  }
  static int RowWithAttribute(std::uint8_t attribute) {
    const ScreenWindowContext& pane = ScreenWindowContexts[ScreenCodePane];
    for (int row = pane.top; row < pane.bottom; ++row)
      if (GetCellAttr(0, row) == attribute && GetCellAttr(20, row) == attribute) return row;
    return 0;
  }
  bool Served(GuiRequestCode code) const {
    for (GuiRequestCode served : session->frontEnd().served())
      if (served == code) return true;
    return false;
  }

  SubsystemHooks savedHooks = Hooks;
  KeyActionHooks savedKeyHooks = KeyHooks;
  RunControlHooks savedRunHooks = RunHooks;
  LoadCommandHooks savedLoadHooks = LoadHooks;
  EvaluatorTargetHooks savedEvalHooks = EvalTargetHooks;
  std::array<CommandHandler, kCommandHandlerCount> savedHandlers = CommandHandlers;
  std::unique_ptr<BoardLink> link;
  std::unique_ptr<KernelSession> session;
};

}  // namespace melotax::test
