#include "kernel/task/command_task.h"

#include <cassert>
#include <memory>

#include "kernel/input/key_files.h"
#include "kernel/task/coroutine.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

std::uint32_t InCmdTask = 0;
std::uint16_t CoreState = CoreRunning;
std::uint32_t MainLoopStarted = 0;
std::uint32_t ForceGuiStackSwitch = 0;

namespace {

std::unique_ptr<Coroutine> commandTask;
int guiStackDepth = 0;

}  // namespace

void CreateCmdTask(std::function<void()> entry) {
  DestroyCmdTask();
  // A new task meets an empty mailbox, with its keys going to the command
  // line: nothing typed, asked or left for a box by whatever ran before it.
  KeyEvent = {};
  GuiRequest = {};
  CodeWindowFocus = 0;
  CoreState = CoreRunning;
  MainLoopStarted = 0;
  commandTask = MakeCoroutine(std::move(entry), kCmdTaskStackBytes);
}

void DestroyCmdTask() {
  InCmdTask = 1;
  commandTask.reset();
  InCmdTask = 0;
  // The key files the task opened go with it.
  CloseKeyFiles();
}

bool CmdTaskExists() { return commandTask != nullptr && !commandTask->Finished(); }

bool OnCmdTaskStack() { return commandTask != nullptr && commandTask->OnCoroutineStack(); }

void SwitchToCmdTask() {
  if (commandTask == nullptr || InCmdTask) return;
  InCmdTask = 1;
  commandTask->Resume();
  InCmdTask = 0;
}

void YieldToGui() {
  if (!InCmdTask || !OnCmdTaskStack()) return;
  // Code between EnterGuiStack and LeaveGuiStack must not yield.
  assert(guiStackDepth == 0);
  InCmdTask = 0;
  commandTask->Suspend();
  InCmdTask = 1;
}

// Both stacks are large enough for the Windows calls made from the task, so
// the excursion only records that a no-yield section is open.
void EnterGuiStack() {
  if (InCmdTask || ForceGuiStackSwitch) ++guiStackDepth;
}

void LeaveGuiStack() {
  if (guiStackDepth > 0) --guiStackDepth;
}

void SetMainLoopStarted() { MainLoopStarted = 1; }

}  // namespace melotax
