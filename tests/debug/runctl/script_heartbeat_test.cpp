// melotax-script's heartbeat steps the task for as long as it has something
// to go on with, as the window program's timer does.
#include <cstring>

#include <gtest/gtest.h>

#include "kernel/services/error_report.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"
#include "tools/melotax-script/heartbeat.h"

namespace melotax {
namespace {

// Each test starts a command task over a headless front end, steps it once by hand, then hands it
// to RunHeartbeat and checks how far it got. The tasks give control back through PollIdle or
// SetError, and the CoreState they leave tells a busy task from one waiting for a key. Their loops
// never return, so DestroyCmdTask has to end every task.
TEST(ScriptHeartbeat, StepsATaskWaitingInKeyWaitStateForItsStatusTextToBeTaken) {
  HeadlessFrontEnd frontEnd;
  frontEnd.Install();
  bool wentOn = false;
  CreateCmdTask([&wentOn] {
    std::strcpy(MessageText, "   loading   ");
    SetError(0, ErrorKind::TextKeyWait);
    wentOn = true;
    for (;;) PollIdle(CoreWaitingForKey);
  });
  StepCmdTask(frontEnd, false);
  ASSERT_EQ(CoreState, CoreWaitingForKey);
  // Still false, so the task is held inside SetError and has not reached its own loop.
  ASSERT_FALSE(wentOn);
  RunHeartbeat(frontEnd, 10);
  EXPECT_TRUE(wentOn) << "the task sat at the notice until a key came";
  EXPECT_EQ(ErrorWord, 0);
  DestroyCmdTask();
}

TEST(ScriptHeartbeat, LeavesATaskAtRestAtItsKeyWait) {
  HeadlessFrontEnd frontEnd;
  frontEnd.Install();
  int steps = 0;
  CreateCmdTask([&steps] {
    for (;;) {
      ++steps;
      PollIdle(CoreWaitingForKey);
    }
  });
  StepCmdTask(frontEnd, false);
  RunHeartbeat(frontEnd, 10);
  // Each resume would go round the loop and add one, so 1 means only the step by hand ran it.
  EXPECT_EQ(steps, 1);
  DestroyCmdTask();
}

TEST(ScriptHeartbeat, WaitsForABusyCommandHoweverLongItRuns) {
  HeadlessFrontEnd frontEnd;
  frontEnd.Install();
  int yields = 0;
  CreateCmdTask([&yields] {
    for (; yields < 5000; ++yields) PollIdle(CoreBusy);
    for (;;) PollIdle(CoreWaitingForKey);
  });
  StepCmdTask(frontEnd, false);
  EXPECT_EQ(RunHeartbeat(frontEnd, 10), HeartbeatEnd::Resting);
  // The count rises only after PollIdle returns, so 5000 means every busy poll was resumed.
  EXPECT_EQ(yields, 5000);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  DestroyCmdTask();
}

TEST(ScriptHeartbeat, GivesUpOnABusyCommandAtTheDeadline) {
  HeadlessFrontEnd frontEnd;
  frontEnd.Install();
  CreateCmdTask([] {
    for (;;) PollIdle(CoreBusy);
  });
  StepCmdTask(frontEnd, false);
  // The deadline has already come when the call begins, so a task that never rests cannot hang the
  // test.
  EXPECT_EQ(RunHeartbeat(frontEnd, 10, std::chrono::steady_clock::now()), HeartbeatEnd::TimedOut);
  EXPECT_EQ(CoreState, CoreBusy);
  DestroyCmdTask();
}

}  // namespace
}  // namespace melotax
