// The command task: the coroutine that runs CmdTaskMain, and the switch
// between it and the GUI side.
#pragma once

#include <cstdint>
#include <functional>

#include "kernel/task/handoff.h"

namespace melotax {

enum : std::uint16_t {
  CoreRunning = 0,
  CoreWaitingForKey = 1,
  CoreEnded = 5,
  CoreBusy = 9,
};

inline constexpr std::size_t kCmdTaskStackBytes = 0x20000;

extern std::uint32_t MainLoopStarted;
extern std::uint32_t ForceGuiStackSwitch;

// Creates the task, to start at entry (CmdTaskMain unless a test gives
// another) with the first SwitchToCmdTask. Replaces a previous task.
void CreateCmdTask(std::function<void()> entry);
// Destroys the task; a suspended task's stack is unwound first.
void DestroyCmdTask();
bool CmdTaskExists();
// True while the caller runs on the task's own stack (whatever InCmdTask says).
bool OnCmdTaskStack();

void SetMainLoopStarted();

}  // namespace melotax
