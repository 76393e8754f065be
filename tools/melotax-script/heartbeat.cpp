#include "tools/melotax-script/heartbeat.h"

#include "kernel/services/error_report.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

// What the timer does with a deferred error: show the box, then clear it.
void ShowDeferredError(HeadlessFrontEnd& frontEnd) {
  if (KeyEvent.deferredError == 0) return;
  const std::uint16_t id = KeyEvent.deferredError;
  KeyEvent.deferredError = 0;
  frontEnd.ShowBox(DeferredErrorText(id), "System Error", BoxButtons::Ok, BoxIcon::Stop);
}

// What the status bar does with a status text the task waits on (a stop
// report's break number or cause, a load's progress text): it takes it.
// True when there was one.
bool TakeStatusText() {
  if (ErrorWord != ErrorWordText) return false;
  ErrorWord = 0;
  return true;
}

bool TargetRunsFreely() { return (TargetRunState & 1) != 0; }

}  // namespace

void RunHeartbeat(HeadlessFrontEnd& frontEnd, int tickLimit) {
  for (int tick = 0; tick < tickLimit && CmdTaskExists() && !frontEnd.closeRequested(); ++tick) {
    ShowDeferredError(frontEnd);
    // A text waited on in key-wait state looks like a key wait: the task
    // goes on only once it sees the text taken, at the next step.
    const bool textTaken = TakeStatusText();
    if (CoreState != CoreBusy && !textTaken && !TargetRunsFreely()) return;
    frontEnd.Advance(kHeartbeatTickMs);
    StepCmdTask(frontEnd, false);
  }
}

}  // namespace melotax
