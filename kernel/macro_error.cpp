/*
 * Raises a numbered error: a running output capture ends and echo returns before CmdError, then
 * control leaves through ThrowToErrorTrap.
 */
#include "kernel/macro_error.h"

#include "kernel/console.h"
#include "kernel/error_report.h"
#include "kernel/error_trap.h"
#include "kernel/statement.h"
#include "kernel/subsystem_hooks.h"

namespace melotax {

void MacroError(std::uint16_t id) {
  Hooks.DropTypeAhead();
  EndCaptureOutput();
  EchoOn = 1;
  StatementEcho = 1;
  CmdError(id);
  if (id == MsgCommandError) ErrorFlag = 0;
  Hooks.CloseRedirections();
  ThrowToErrorTrap();
}

}  // namespace melotax
