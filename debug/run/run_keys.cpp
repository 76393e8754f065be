#include "debug/run/run_keys.h"

#include "debug/run/break_table.h"
#include "debug/run/cursor_line.h"
#include "debug/run/execution.h"
#include "debug/run/run_control.h"
#include "kernel/codeview/code_view.h"
#include "kernel/input/key_actions.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/statement.h"

namespace melotax {

namespace {

void RunFromKey(int kind) {
  // A key run has no arguments: G and its kin read the emptied command line.
  ParseCursor = CommandLine;
  StopBreakNumber = 0;  // the command of the last breakpoint hit no longer runs
  switch (kind) {
    case KeyRunGo:
      GoBody(GoFromKey);
      break;
    case KeyRunGoAndReturn:
      GoBody(GoToReturnKey);
      break;
    case KeyRunToCursor:
      GoToCursor();
      break;
    case KeyRunTrace:
      StepBody(1, StepMode, false);
      break;
    case KeyRunStep:
      StepBody(1, StepMode | StepOver, false);
      break;
    default:
      break;
  }
}

}  // namespace

void InstallRunKeys() {
  KeyHooks.RunFromKey = RunFromKey;
  KeyHooks.ToggleBreakAtCursor = ToggleBreakpointAtCursor;
  KeyHooks.SetKeyBreak = [] { KeyBreakFlag = 1; };
  KeyHooks.RequestStopFromEsc = [] { EscapePending = 2; };
  KeyHooks.RunNoticeShown = [] { return static_cast<int>(RunNotice); };
}

}  // namespace melotax
