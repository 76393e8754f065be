// Puts the link access into the command kernel: its start-up and statement
// hooks, the evaluator's target access and the MAP, TRC and RTC commands. Called once by the program after
// OpenEmulator succeeded and before the command task starts.
#pragma once

namespace melotax {

void InstallLinkAccess();

}  // namespace melotax
