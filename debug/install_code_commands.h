// Puts the code listing and assembler commands (A, U, UX, UPUSH, UPOP, UEND, V)
// into the command kernel's handler table.
#pragma once

#include <cstdint>

namespace melotax {

// Where the next A command starts without an address (stop reports set it too).
extern std::uint32_t AsmAddress;

void InstallCodeCommands();

// Gives the kernel's code view its services over the target, the symbol
// database and the breakpoint table: disassembly rows, labels, source lines,
// the start-up disassembly at the PC, and the window's move to a stop.
// Called once, after InstallLinkAccess and InstallSymbolHooks.
void InstallCodeWindow();

}  // namespace melotax
