// The portable debugger put together for a program that runs the command
// task (the window program, melotax-script).
#pragma once

#include "link/emulator_link.h"

namespace melotax {

// Opens the emulator link with the link options of OptionLine through the
// given driver table, clock and log directory, then installs every portable
// subsystem into the command kernel in the order their hooks build on each
// other: link access, memory and code commands, the symbol database and
// evaluator, the code pane, L, breakpoints and run control with their keys,
// system calls and the IDE's requests. Call once, before the command task
// starts. 0 when all is in place; 1 when the link did not open (its failure
// box was shown, nothing is installed and the program ends).
int InstallDebugger(const LinkEnvironment& environment);
// The installs alone, over a link that is open already.
void InstallDebuggerSubsystems();

}  // namespace melotax
