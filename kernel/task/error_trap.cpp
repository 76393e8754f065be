/*
 * Turns an abort into a C++ exception that the trap runners catch and report as false. A count of
 * armed traps is kept for each stack, and an abort outside the task with none armed shows a box
 * before the throw.
 */
#include "kernel/task/error_trap.h"

#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/command_task.h"

namespace melotax {

std::uint16_t CodeWindowFocus = 0;

namespace {

std::uint32_t errorTrapSaved = 0;
// Armed traps per stack: [0] the GUI's, [1] the task's.
int armedTraps[2] = {0, 0};

int& ArmedOnThisStack() { return armedTraps[OnCmdTaskStack() ? 1 : 0]; }

class ArmedTrap {
 public:
  // The counter is chosen once, so the destructor lowers the same one that was raised.
  ArmedTrap() : count_(ArmedOnThisStack()) { ++count_; }
  ~ArmedTrap() { --count_; }
  ArmedTrap(const ArmedTrap&) = delete;
  ArmedTrap& operator=(const ArmedTrap&) = delete;

 private:
  int& count_;
};

}  // namespace

bool RunUnderErrorTrap(const std::function<void()>& body) {
  ArmedTrap armed;
  try {
    body();
    return true;
  } catch (const ErrorTrapUnwind&) {
    return false;
  }
}

bool RunUnderNestedErrorTrap(const std::function<void()>& body) {
  SaveErrorTrap();
  const bool finished = RunUnderErrorTrap(body);
  RestoreErrorTrap();
  return finished;
}

void ThrowToErrorTrap() {
  if (InCmdTask) {
    if (TargetRunState != 2) {
      CodeWindowFocus = 0;
      RestoreConsoleWindow();
    }
    if (!MainLoopStarted) ShowErrorBox(0, "ABORT(RETMAIN0)");
  } else {
    ReportLostErrorTrap();
  }
  throw ErrorTrapUnwind{};
}

bool RunGuiEvent(const std::function<void()>& body) {
  // No ArmedTrap here: the count must stay 0 so that ReportLostErrorTrap shows its box for an
  // unwind that reaches this guard.
  try {
    body();
    return true;
  } catch (const ErrorTrapUnwind&) {
    return false;
  }
}

void SaveErrorTrap() { errorTrapSaved = 1; }
void RestoreErrorTrap() { errorTrapSaved = 0; }
std::uint32_t IsErrorTrapSaved() { return errorTrapSaved; }

void ReportLostErrorTrap() {
  if (!InCmdTask && ArmedOnThisStack() == 0) ShowErrorBox(0, "ABORT(RETMAIN1)");
}

int ArmedErrorTraps() { return ArmedOnThisStack(); }

}  // namespace melotax
