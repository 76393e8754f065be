// Each caret placement of the task at the prompt polls a free-running target;
// a stop found there unwinds to the command loop, which reports it.
#include <gtest/gtest.h>

#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "tests/kernel/kernel_session.h"

namespace melotax {
namespace {

TEST(CaretPoll, EveryKeyWaitPollsAndAFoundStopIsReportedBeforeTheNextPrompt) {
  KernelSession session;
  int polls = 0;
  bool stopFound = false;
  int reports = 0;
  Hooks.PollRunAtCaret = [&] {
    ++polls;
    if (stopFound) {
      stopFound = false;
      ThrowToErrorTrap();
    }
  };
  Hooks.ReportPendingStop = [&] { ++reports; };
  session.Start();
  const int reportsAtStart = reports;
  const int pollsAtStart = polls;
  session.Key(0, 0);  // an idle step: the task takes no key and places the caret again
  EXPECT_GT(polls, pollsAtStart);
  session.Type("ab");
  stopFound = true;
  session.Key(0, 0);
  EXPECT_EQ(reports, reportsAtStart + 1);
  EXPECT_EQ(CoreState, CoreWaitingForKey);
}

}  // namespace
}  // namespace melotax
