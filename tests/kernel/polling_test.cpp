/*
 * Checks how the command task and the GUI side take turns while polling for keys and for a silent
 * target. The test body plays the GUI: SwitchToCmdTask runs the task up to its next yield, and the
 * test then inspects CoreState and the KeyEvent mailbox before switching back. Time comes from the
 * front end's settable clock, so intervals are exact. The hang check measures silence from
 * CheckClock.start and leaves its message in KeyEvent.deferredError; outside the task it leaves
 * through the error trap, inside it yields so that the message can be shown.
 */
#include "kernel/task/polling.h"

#include <vector>

#include <gtest/gtest.h>

#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/headless_front_end.h"

namespace melotax {
namespace {

class PollingTest : public testing::Test {
 protected:
  void SetUp() override {
    frontEnd.Install();
    frontEnd.SetClock(10000, {});
    // Several tests replace single hooks; the whole table is copied here so that TearDown can put
    // it back.
    savedHooks = Hooks;
    KeyEvent = {};
    HangNotice = 0;
    CheckClock = {};
  }
  void TearDown() override {
    // The task bodies end in endless loops and never return, so the task has to be destroyed from
    // outside. This also runs after tests that created none.
    DestroyCmdTask();
    Hooks = savedHooks;
    KeyEvent = {};
  }

  HeadlessFrontEnd frontEnd;
  SubsystemHooks savedHooks;
};

TEST_F(PollingTest, TimerTickYieldsOnlyAfterTheQuietStart) {
  std::vector<std::uint16_t> yields;  // CoreState at each yield
  CreateCmdTask([&] {
    StartPollTimer();
    frontEnd.Advance(50);
    PollTimerTick();
    frontEnd.Advance(300);
    PollTimerTick();
    frontEnd.Advance(50);
    PollTimerTick();
    frontEnd.Advance(60);
    PollTimerTick();
    // Waiting for a key is the end mark that the switching loop below looks for.
    for (;;) PollIdle(CoreWaitingForKey);
  });
  // The limit of ten makes a task that never reaches its key wait fail the comparison instead of
  // hanging the test.
  for (int i = 0; i < 10 && CoreState != CoreWaitingForKey; ++i) {
    SwitchToCmdTask();
    yields.push_back(CoreState);
  }
  // 50 ms: none; 350 ms: one busy yield; 400 ms: none (100 ms interval); 460 ms: one.
  EXPECT_EQ(yields, (std::vector<std::uint16_t>{CoreBusy, CoreBusy, CoreWaitingForKey}));
}

TEST_F(PollingTest, PollIdleMovesAnOrdinaryKeyIntoKeyState) {
  int result = -1;
  CreateCmdTask([&] {
    result = PollIdle(CoreWaitingForKey);
    for (;;) YieldToGui();
  });
  SwitchToCmdTask();
  EXPECT_EQ(CoreState, CoreWaitingForKey);
  // The task is suspended inside PollIdle now, so the key arrives during its wait and is picked up
  // on the next switch.
  SendKeyEvent('a', 0, ModShift, 10);
  SwitchToCmdTask();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(KeyState.character, 'a');
  EXPECT_EQ(KeyState.modifiers, ModShift);
  // The mailbox is emptied once the key is taken over; otherwise the next poll would deliver it
  // again.
  EXPECT_EQ(KeyEvent.character, 0);
  // The fixture does not reset KeyState, so a test that fills it clears it.
  KeyState = {};
}

TEST_F(PollingTest, PollIdleWithoutANewKeyForgetsTheLastOne) {
  int result = -1;
  CreateCmdTask([&] {
    PollIdle(CoreWaitingForKey);
    result = PollIdle(CoreBusy);
    for (;;) YieldToGui();
  });
  SwitchToCmdTask();
  SendKeyEvent(27, 0, 0, 10);
  SwitchToCmdTask();
  // By now the second PollIdle is suspended in its own yield and the Esc is still in KeyState. It
  // is forgotten only after that call resumes and finds no new key.
  ASSERT_EQ(KeyState.character, 27);
  SendKeyEvent(0, 0, ModCtrl, 10);  // only a modifier held
  SwitchToCmdTask();
  EXPECT_EQ(result, 0) << "an old Esc must not count as a new key";
  EXPECT_EQ(KeyState.character, 0);
  EXPECT_EQ(KeyState.keyCode, 0);
  EXPECT_EQ(KeyState.modifiers, ModCtrl);
  KeyState = {};
}

// A command arrives as a key code without a character. PollIdle still answers 1, but the event
// stays in KeyEvent for a later reader, and no character reaches KeyState.
TEST_F(PollingTest, PollIdleLeavesACoreCommandInTheMailbox) {
  int result = -1;
  CreateCmdTask([&] {
    result = PollIdle(CoreWaitingForKey);
    for (;;) YieldToGui();
  });
  SwitchToCmdTask();
  SendKeyEvent(0, CoreLineUp, 0, 10);
  SwitchToCmdTask();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(KeyEvent.keyCode, CoreLineUp);
  EXPECT_EQ(KeyState.character, 0);
}

struct HangCase {
  std::uint32_t start;
  std::uint32_t now;
  bool fires;
  // Expected CheckClock.start after the check; 0 means that no silence is being counted.
  std::uint32_t startAfter;
};

class HangCheckOutsideTheTask : public PollingTest, public testing::WithParamInterface<HangCase> {};

TEST_P(HangCheckOutsideTheTask, FiresOnlyJustAfterTheInterval) {
  const HangCase& c = GetParam();
  frontEnd.SetClock(c.now, {});
  CheckClock.start = c.start;
  // With the last check at the present time there is no gap to discount, so the outcome depends on
  // start and now alone.
  CheckClock.lastCheck = c.now;
  int result = -1;
  // No command task runs here. A check that fires leaves PollTargetStatus through the trap, which
  // then returns false, and result keeps its -1.
  const bool finished = RunUnderNestedErrorTrap([&] { result = PollTargetStatus(); });
  EXPECT_EQ(finished, !c.fires);
  EXPECT_EQ(KeyEvent.deferredError, c.fires ? 800 : 0);
  EXPECT_EQ(CheckClock.start, c.startAfter);
  if (!c.fires) {
    EXPECT_EQ(result, 0);
  }
  EXPECT_TRUE(frontEnd.boxes().empty());
}

// Both edges of the window count as due: 1000 ms and 3000 ms of silence fire, 999 and 3001 do not.
// After 3001 ms the count restarts at the current time.
INSTANTIATE_TEST_SUITE_P(Clock, HangCheckOutsideTheTask,
                         testing::Values(HangCase{10000, 10999, false, 10000},  // within the interval
                                         HangCase{10000, 11000, true, 0},       // just due
                                         HangCase{10000, 13000, true, 0},       // due within the grace
                                         HangCase{10000, 13001, false, 13001},  // too late: starts over
                                         HangCase{0, 20000, false, 20000}));    // not yet counting

// Checks that come back after the GUI held the task (a box was open) count
// only the time the task was polling.
TEST_F(PollingTest, TimeTheTaskWasHeldIsNotCountedAsSilence) {
  CheckClock.start = CheckClock.lastCheck = 10000;
  // Gaps of 400 ms between checks count in full. The 1500 ms gap before 12300 does not: start
  // moves by the same amount, from 10000 to 11500, which leaves the silence at 800 ms. At 12400 it
  // is 900 ms, and at 12500 it reaches 1000 and fires.
  const struct {
    std::uint32_t now;
    std::uint32_t startAfter;
  } checks[] = {{10400, 10000}, {10800, 10000}, {12300, 11500}, {12400, 11500}};
  for (const auto& check : checks) {
    frontEnd.SetClock(check.now, {});
    int result = -1;
    EXPECT_TRUE(RunUnderNestedErrorTrap([&] { result = PollTargetStatus(); })) << check.now;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CheckClock.start, check.startAfter) << check.now;
  }
  frontEnd.SetClock(12500, {});
  EXPECT_FALSE(RunUnderNestedErrorTrap([] { PollTargetStatus(); }));  // 1000 ms of polled silence
  EXPECT_EQ(KeyEvent.deferredError, 800);
}

TEST_F(PollingTest, HangCheckInTheTaskStopsTheTargetAndResetsWhenItStillRuns) {
  int stops = 0;
  int resets = 0;
  Hooks.StopRun = [&] { ++stops; };
  // The target never reports a stop, which leads to the reset after the stop request.
  Hooks.PollRunStopped = [] { return false; };
  Hooks.ResetTarget = [&] { ++resets; };
  int result = -1;
  CreateCmdTask([&] {
    CheckClock.start = 10000;
    frontEnd.SetClock(11500, {});
    PollClock.start = 0;  // the busy poll is due
    result = PollTargetStatus();
    for (;;) YieldToGui();
  });
  // The check yields once (busy) so the GUI can show the notice.
  SwitchToCmdTask();
  EXPECT_EQ(CoreState, CoreBusy);
  EXPECT_EQ(KeyEvent.deferredError, 809);
  // Takes the message away as the GUI would, so the check after the next switch shows that the
  // resumed task posts no second one.
  KeyEvent.deferredError = 0;
  SwitchToCmdTask();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(KeyEvent.deferredError, 0);
  EXPECT_EQ(HangNotice, 0);
}

// With the poll timer just started, the ordinary busy poll would not yield yet. The yield seen
// here must therefore come from the hang check itself; without it the reset would run before the
// notice could appear.
TEST_F(PollingTest, HangCheckInTheTaskYieldsForItsNoticeRightAfterABusyPoll) {
  Hooks.PollRunStopped = [] { return false; };
  int resets = 0;
  Hooks.ResetTarget = [&] { ++resets; };
  CreateCmdTask([&] {
    CheckClock.start = 10000;
    frontEnd.SetClock(11500, {});
    StartPollTimer();  // a run's busy poll has just yielded: the next is not due
    PollTargetStatus();
    for (;;) YieldToGui();
  });
  SwitchToCmdTask();
  // The notice is up before the target is reset.
  EXPECT_EQ(CoreState, CoreBusy);
  EXPECT_EQ(KeyEvent.deferredError, 809);
  EXPECT_EQ(resets, 0);
  KeyEvent.deferredError = 0;
  SwitchToCmdTask();
  EXPECT_EQ(resets, 1);
}

TEST_F(PollingTest, HangCheckInTheTaskReportsAStopFoundAfterTheRequest) {
  // The stop is found at once, so the message is 808 instead of 809. PollTargetStatus still
  // returns 1, and the message is left in place after the task resumes.
  Hooks.PollRunStopped = [] { return true; };
  int result = -1;
  CreateCmdTask([&] {
    CheckClock.start = 10000;
    frontEnd.SetClock(11000, {});
    PollClock.start = 0;
    result = PollTargetStatus();
    for (;;) YieldToGui();
  });
  SwitchToCmdTask();
  EXPECT_EQ(KeyEvent.deferredError, 808);
  SwitchToCmdTask();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(KeyEvent.deferredError, 808);
}

}  // namespace
}  // namespace melotax
