// The kernel's code view bound to the rest of the debugger.
#pragma once

namespace melotax {

// Gives the kernel's code view its services over the target, the symbol
// database and the breakpoint table: disassembly rows, labels, source lines,
// the start-up disassembly at the PC, and the window's move to a stop.
// Called once, after InstallLinkAccess.
void InstallCodeWindow();

}  // namespace melotax
