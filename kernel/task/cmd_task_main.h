// The command task's entry: start-up, then the prompt / fetch / execute loop.
#pragma once

namespace melotax {

// Never returns.
[[noreturn]] void CmdTaskMain();
// The task's last state: asks the GUI to close, for ever.
[[noreturn]] void FinishCmdTask();
// The end code: saves the settings file, closes the key record file, finishes.
[[noreturn]] void EndCmdTask();
// Called by the frame's close handler after saving; nothing to do here.
void CmdExitHook();

// The prompt on the last row of the console, after a line feed when needed.
void PrintPrompt();

}  // namespace melotax
