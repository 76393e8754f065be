#include "tools/melotax-script/heartbeat.h"

#include <algorithm>
#include <string>
#include <thread>

#include "kernel/services/error_report.h"
#include "kernel/services/system_error_box.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

// What the status bar does with the error word: it shows the text and takes
// the word. True for a status text the task waits on (a stop report's break
// number or cause, a load's progress text).
bool TakeStatusWord(HeadlessFrontEnd& frontEnd) {
  if (ErrorWord == 0) return false;
  const bool waitedOn = ErrorWord == ErrorWordText;
  std::string text = DescribeErrorWord(ErrorWord).text;
  ErrorWord = 0;
  text.erase(0, std::min(text.size(), text.find_first_not_of(" \n")));
  frontEnd.ShowStatusText(text);
  return waitedOn;
}

bool TargetRunsFreely() { return (TargetRunState & 1) != 0; }

}  // namespace

HeartbeatEnd RunHeartbeat(HeadlessFrontEnd& frontEnd, int freeRunTicks,
                          std::optional<std::chrono::steady_clock::time_point> deadline, bool stopKeyNext) {
  int freeRunPolls = 0;
  int busyTicks = 0;
  while (CmdTaskExists() && !frontEnd.closeRequested()) {
    // What the timer does with a deferred error: its box, and a retry for Yes
    // (there are no windows to lay out again here).
    ShowSystemErrorBox();
    // A text waited on in key-wait state looks like a key wait: the task
    // goes on only once it sees the text taken, at the next step.
    const bool textTaken = TakeStatusWord(frontEnd);
    if (CoreState != CoreBusy && !textTaken) {
      if (!TargetRunsFreely() || freeRunPolls++ == freeRunTicks) return HeartbeatEnd::Resting;
    } else if (CoreState == CoreBusy && stopKeyNext && busyTicks++ == freeRunTicks) {
      return HeartbeatEnd::StopKeyDue;
    }
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return HeartbeatEnd::TimedOut;
    // While the target runs, let the board have the processor between polls.
    if (TargetRunsFreely()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    frontEnd.Advance(kHeartbeatTickMs);
    StepCmdTask(frontEnd, false);
  }
  return HeartbeatEnd::Resting;
}

}  // namespace melotax
