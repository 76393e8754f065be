// Puts breakpoints, run control and the execution commands into the command
// kernel: their command handlers and the kernel's run hooks. Called once by
// the program, after InstallLinkAccess and before the command task starts.
#pragma once

namespace melotax {

void InstallRunControl();

}  // namespace melotax
