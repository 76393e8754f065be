#include "debug/install_run_control.h"

#include <cstdint>

#include "debug/run/break_table.h"
#include "debug/run/execution.h"
#include "debug/run/run_control.h"
#include "debug/run/symbol_db_run_symbols.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"
#include "symbols/readers/load_command.h"

namespace melotax {

namespace {

constexpr CommandBinding kRunCommands[] = {
    {CommandCode::BreakPoint, BreakPointCommand},      // BP
    {CommandCode::BreakControl, BreakControlCommand},  // BE, BD, BC, BS, BL
    {CommandCode::Go, GoCommand},                      // G
    {CommandCode::Trace, TraceCommand},                // T
    {CommandCode::Step, StepCommand},                  // P
    {CommandCode::Escape, EscCommand},                 // ESC
    {CommandCode::TraceGo, TraceGoCommand},            // TG
    {CommandCode::TraceStop, TraceStopCommand},        // TS
    {CommandCode::Init, InitCommand},                  // INIT
    {CommandCode::Reset, ResetCommand},                // RESET
};

// The state at start-up: nothing runs, no breakpoints.
void ResetRunControl() {
  BreakPointTable.clear();
  SavedBreakList.clear();
  StopBreakNumber = 0;
  StepMode = StepInstructionLevel;
  MainScope = 0;
  RunStopParam = 0;
  TargetRunState = RunStateStopped;
  StopRequestCode = StopNone;
  RunWaitMode = RunWaitModeSaved = RunWaitForStop;
  StopWasRequested = IdlePollCount = PollsAfterBreak = PassCountChecked = SavedCodeFocus = 0;
  IdleBreakSent = 0;
  RunNotice = RunNoticeNotShown;
  KeyBreakFlag = EscapePending = TraceStopped = 0;
}

// After a load the first source-level step runs to main. (Whether steps go
// by source lines is the code view's StepMode, which follows its view.)
void TakeLoadedProgram() { MainScope = LastLoad().mainAddress.value_or(0); }

}  // namespace

void InstallRunControl() {
  ResetRunControl();
  static SymbolDbRunSymbols kernelSymbols([]() -> SymbolDb& { return Symbols(); });
  SetRunSymbols(&kernelSymbols);
  InstallCommands(kRunCommands);
  Hooks.ReportPendingStop = ReportPendingStop;
  Hooks.PollRun = [] {
    if (TargetRunState & RunStateRunning) PollRun();
  };
  Hooks.IdleRunStopped = [] { return IdleRunPoll(0) != 0; };
  Hooks.PollRunAtCaret = PollFreeRunAtCaret;
  Hooks.TakeBreakpointCommand = TakeBreakpointCommand;
  Hooks.PauseRun = PauseRun;
  Hooks.ResumeRun = ResumeRun;
  Hooks.StopRun = [] { StopRun(); };
  Hooks.PollRunStopped = [] { return PollRun() != 0; };
  // The trace-history window's stop and go: recording stops while the trace
  // cannot be read, and starts again once it can.
  SetCoreCallOperation(CoreCallKind::ToggleTraceRecording, [] {
    if (IsTraceReadable())
      TraceGoCommand();
    else
      TraceStopCommand();
  });
  // A load saves the list quietly and empties the table (BL brings it back);
  // it ends by showing the program, in source or at the PC.
  LoadHooks.saveBreakPointsQuietly = [] { SaveBreakPoints(true); };
  LoadHooks.clearAllBreakpoints = [] {
    RemoveUserBreakpoints();
    BreakPointTable.clear();
  };
  LoadHooks.programLoaded.Add("run control", TakeLoadedProgram);
}

}  // namespace melotax
