// The kernel's code view bound to the rest of the debugger.
#pragma once

#include "debug/code/code_pane_services.h"

namespace melotax {

// Gives the kernel's code view its services over the target, the symbol
// database and the breakpoint table: disassembly rows, labels, source lines,
// the start-up disassembly at the PC, and the window's move to a stop.
// Called once, after InstallLinkAccess; returns the pane's services.
CodePaneServices& InstallCodeWindow();

}  // namespace melotax
