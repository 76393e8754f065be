/*
 * Ends whatever the command language is running: puts console and file state in order around the
 * message, then unwinds to the error trap without returning.
 */
#include "kernel/macro/macro_error.h"

#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"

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
