// Shared set-up of the kernel service tests: clean hand-off and error state,
// a headless front end as the host, console capture, and running code as the
// command task.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/headless_front_end.h"

namespace melotax {

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetState();
    front_.Install();
  }
  void TearDown() override {
    DestroyCmdTask();
    ResetState();
  }

  static void ResetState() {
    ErrorFlag = ErrNone;
    ErrorWord = 0;
    NoBeepOnce = 0;
    ExitFlag = 0;
    FunctionKeyRunActive = 0;
    TargetRunState = 0;
    StopRequestCode = StopNone;
    CoreState = CoreRunning;
    JapaneseText = 1;
    KeyEvent = {};
    GuiRequest = {};
    MessageText[0] = '\0';
    LinkErrorText[0] = '\0';
  }

  // Runs body as the command task, stepped like the window front end with the
  // headless front end serving its requests, until body returns. atYield runs
  // on the GUI side at every yield.
  void RunAsCmdTask(std::function<void()> body, const std::function<void()>& atYield = {}) {
    CreateCmdTask(std::move(body));
    for (int steps = 0; CmdTaskExists() && steps < 10000; ++steps) {
      SwitchToCmdTask();
      if (atYield && CmdTaskExists()) atYield();
      ServePendingGuiRequest(front_, false);
    }
    ASSERT_FALSE(CmdTaskExists()) << "the task did not finish";
    DestroyCmdTask();
  }

  // What `print` sends to the console.
  static std::string Captured(const std::function<void()>& print) {
    char buffer[kCaptureLimit + 1];
    BeginCaptureOutput(buffer);
    print();
    const int n = EndCaptureOutput();
    return std::string(buffer, static_cast<std::size_t>(n));
  }

  HeadlessFrontEnd front_;
};

}  // namespace melotax
