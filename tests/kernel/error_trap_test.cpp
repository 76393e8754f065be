/*
 * Checks the error traps, which let deep code give up and return to the nearest enclosing trap,
 * together with the task switching they depend on. The GUI side and the command task have separate
 * stacks, so traps are counted for each side alone. SwitchToCmdTask runs the task until it calls
 * YieldToGui, and DestroyCmdTask ends it even in the middle of its loop.
 */
#include "kernel/task/error_trap.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/task/command_task.h"
#include "kernel/task/coroutine.h"
#include "kernel/task/handoff.h"
#include "kernel/task/headless_front_end.h"

namespace melotax {
namespace {

class ErrorTrapTest : public testing::Test {
 protected:
  void SetUp() override { frontEnd.Install(); }
  void TearDown() override {
    DestroyCmdTask();
    RestoreErrorTrap();
  }
  HeadlessFrontEnd frontEnd;
};

TEST_F(ErrorTrapTest, UnwindReturnsToTheInnermostTrap) {
  std::vector<std::string> trace;
  const bool outer = RunUnderErrorTrap([&] {
    const bool inner = RunUnderNestedErrorTrap([&] {
      trace.push_back("inner body");
      ThrowToErrorTrap();
    });
    trace.push_back(inner ? "inner finished" : "inner unwound");
  });
  // The unwind stopped at the inner trap, so the outer body ran to its end.
  EXPECT_TRUE(outer);
  EXPECT_EQ(trace, (std::vector<std::string>{"inner body", "inner unwound"}));
  EXPECT_TRUE(frontEnd.boxes().empty());
}

TEST_F(ErrorTrapTest, SecondSaveKeepsTheFirstCopyAndRestoreClearsIt) {
  EXPECT_EQ(IsErrorTrapSaved(), 0u);
  SaveErrorTrap();
  // The second save changes nothing, so a single restore is enough to clear the state.
  SaveErrorTrap();
  EXPECT_EQ(IsErrorTrapSaved(), 1u);
  RestoreErrorTrap();
  EXPECT_EQ(IsErrorTrapSaved(), 0u);
}

// With no trap armed the unwind ends at the event itself, which returns false after showing a box.
TEST_F(ErrorTrapTest, GuiSideUnwindWithoutATrapShowsRetmain1AndStaysOnItsStack) {
  const bool finished = RunGuiEvent([] { ThrowToErrorTrap(); });
  EXPECT_FALSE(finished);
  ASSERT_EQ(frontEnd.boxes().size(), 1u);
  EXPECT_EQ(frontEnd.boxes()[0], "ABORT(RETMAIN1)");
}

TEST_F(ErrorTrapTest, TaskTrapsAndGuiTrapsAreCountedPerStack) {
  int taskTraps = -1;
  CreateCmdTask([&] {
    RunUnderErrorTrap([&] {
      // Suspends the task inside its trap, so the GUI side can check its own count before the task
      // reads its count.
      YieldToGui();
      taskTraps = ArmedErrorTraps();
    });
    for (;;) YieldToGui();
  });
  SwitchToCmdTask();
  // The task holds one trap on its stack; the GUI side holds none.
  EXPECT_EQ(ArmedErrorTraps(), 0);
  SwitchToCmdTask();
  EXPECT_EQ(taskTraps, 1);
}

TEST_F(ErrorTrapTest, UnwindInTheTaskBeforeTheLoopStartsShowsRetmain0) {
  bool unwound = false;
  CreateCmdTask([&] {
    unwound = !RunUnderErrorTrap([] { ThrowToErrorTrap(); });
    for (;;) YieldToGui();
  });
  // The task shows its box through a GUI request and has to be resumed after that is served. Three
  // rounds at most keep a failing test from looping forever.
  for (int i = 0; i < 3 && !unwound; ++i) {
    SwitchToCmdTask();
    ServePendingGuiRequest(frontEnd, false);
  }
  EXPECT_TRUE(unwound);
  ASSERT_EQ(frontEnd.boxes().size(), 1u);
  EXPECT_EQ(frontEnd.boxes()[0], "ABORT(RETMAIN0)");
}

TEST_F(ErrorTrapTest, YieldFromTheGuiSideReturnsAtOnce) {
  EXPECT_EQ(InCmdTask, 0u);
  YieldToGui();
  EXPECT_EQ(InCmdTask, 0u);
}

TEST_F(ErrorTrapTest, SwitchRunsTheTaskUntilItYieldsAndOnlyOneSideRuns) {
  std::vector<int> order;
  CreateCmdTask([&] {
    for (int i = 0;; ++i) {
      order.push_back(100 + i);
      EXPECT_EQ(InCmdTask, 1u);
      EXPECT_TRUE(OnCmdTaskStack());
      YieldToGui();
    }
  });
  for (int i = 0; i < 3; ++i) {
    order.push_back(i);
    SwitchToCmdTask();
    EXPECT_EQ(InCmdTask, 0u);
    EXPECT_FALSE(OnCmdTaskStack());
  }
  // The task's counter lives on its own stack and survives each switch, so the sides alternate: 0,
  // 100, 1, 101 and so on.
  EXPECT_EQ(order, (std::vector<int>{0, 100, 1, 101, 2, 102}));
}

TEST_F(ErrorTrapTest, DestroyingASuspendedTaskUnwindsItsStack) {
  bool destroyed = false;
  struct Flag {
    // The destructor proves that the suspended frame was really unwound, not just thrown away.
    bool& set;
    ~Flag() { set = true; }
  };
  CreateCmdTask([&] {
    Flag flag{destroyed};
    for (;;) YieldToGui();
  });
  SwitchToCmdTask();
  EXPECT_TRUE(CmdTaskExists());
  DestroyCmdTask();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(CmdTaskExists());
}

TEST(Coroutine, StackHoldsAtLeastTheTaskStackSize) {
  // Deep recursion of the size the task may need must not overflow.
  std::function<int(int)> depth = [&](int n) {
    // Volatile keeps the buffer in each frame. Levels 100 down to 0 make 101 frames of 1 KB, over
    // 100 KB in all, and each return adds 1, which gives 100.
    volatile char frame[1024];
    frame[0] = static_cast<char>(n);
    return n == 0 ? frame[0] : depth(n - 1) + 1;
  };
  int result = 0;
  auto coroutine = MakeCoroutine([&] { result = depth(100); }, kCmdTaskStackBytes);
  coroutine->Resume();
  EXPECT_TRUE(coroutine->Finished());
  EXPECT_EQ(result, 100);
}

}  // namespace
}  // namespace melotax
