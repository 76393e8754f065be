#include "kernel/task/polling.h"

#include "kernel/input/key_input.h"
#include "kernel/services/file_services.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

PollClockState PollClock;
CheckClockState CheckClock;
std::uint16_t HangNotice = 0;
std::uint16_t HistoryRefresh = 0;

namespace {

// How long past its interval the hang check still counts as "just due";
// beyond it the clock was not being watched and starts over.
constexpr std::uint32_t kHangGraceMs = 2000;
// A pause between two checks longer than this is time the GUI held the task
// (a modal box is open), not time the target kept silent.
constexpr std::uint32_t kTaskHeldMs = 500;

}  // namespace

int PollIdle(std::uint16_t state) {
  CoreState = state;
  if (state == CoreWaitingForKey) {
    HangNotice = 0;
    Hooks.CloseSourceFile();
    if (HistoryRefresh == HistoryRefreshDue) {
      GuiRequest.code = GuiRequestCode::RefreshHistory;
      HistoryRefresh = 0;
    }
  }
  YieldToGui();
  // Running again from here on: an IDE request served now may post GUI
  // requests, which the GUI serves and steps on from.
  CoreState = CoreRunning;
  if (IdeRequest.code != IdeRequestNone && IdeRequest.code != IdeRequestInService) Hooks.ServiceIdeRequest();
  if (!IsCoreCommandCode(KeyEvent.keyCode)) {
    // Copied even when empty: a key taken before this poll is not a new one.
    KeyState.character = static_cast<std::uint8_t>(KeyEvent.character);
    KeyState.keyCode = static_cast<std::uint8_t>(KeyEvent.keyCode);
    KeyState.modifiers = static_cast<std::uint8_t>(KeyEvent.modifiers);
    KeyEvent.character = 0;
    KeyEvent.keyCode = 0;
  } else {
    KeyState.character = 0;
  }
  return (KeyState.character || KeyState.keyCode || KeyEvent.keyCode) ? 1 : 0;
}

void StartPollTimer() {
  PollClock.start = GetTicks();
  PollClock.interval = 300;
  PollClock.lastResult = 0;
}

int PollTimerTick() {
  const std::uint32_t now = GetTicks();
  if (now - PollClock.start > PollClock.interval) {
    PollClock.start = now;
    PollClock.interval = 100;
    PollClock.lastResult = static_cast<std::uint16_t>(PollIdle(CoreBusy));
  }
  return PollClock.lastResult;
}

void ResetCheckClock() { CheckClock.start = 0; }
void SetCheckInterval(std::uint32_t ms) { CheckClock.interval = ms; }

int PollTargetStatus() {
  const std::uint32_t now = Hooks.TargetTicks();
  if (CheckClock.start != 0 && CheckClock.lastCheck != 0 && now - CheckClock.lastCheck > kTaskHeldMs)
    CheckClock.start += now - CheckClock.lastCheck;
  CheckClock.lastCheck = now;
  const std::uint32_t elapsed = now - CheckClock.start;
  if (elapsed < CheckClock.interval) return 0;
  if (elapsed > CheckClock.interval + kHangGraceMs) {
    CheckClock.start = now;
    return 0;
  }
  CheckClock.start = 0;
  if (!InCmdTask) {
    KeyEvent.deferredError = 800;
    ThrowToErrorTrap();
  }
  if (HangNotice == 0) {
    Hooks.StopRun();
    KeyEvent.deferredError = Hooks.PollRunStopped() ? 808 : 809;
    HangNotice = 1;
    // The notice must reach the window side before the target is reset: the
    // busy poll is made due, so that this poll yields.
    PollClock.start = GetTicks() - PollClock.interval - 1;
  }
  PollKey();
  if (HangNotice == 1 && !Hooks.PollRunStopped()) {
    Hooks.ResetTarget();
    KeyEvent.deferredError = 0;
  }
  const int notice = HangNotice;
  HangNotice = 0;
  return notice;
}

}  // namespace melotax
