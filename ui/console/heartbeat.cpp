#include "ui/console/heartbeat.h"

#include <cstdio>

#include "kernel/services/status_line.h"
#include "kernel/services/system_error_box.h"
#include "ui/bars/qv_status_bar.h"
#include "ui/console/screen_dump.h"
#include "ui/console/text_screen_window.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/frame_window.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

std::uint16_t HeartbeatGate = 0;
std::uint16_t LastCoreState = 0;
std::uint16_t ErrorBoxOpen = 0;
std::uint32_t LastShownPc = 0xFFFFFFFF;
std::int32_t HintRunTicks = 0;
std::int32_t DelayCountdown = 0;

namespace {

constexpr std::uint16_t kCoreBusyBit = 8;
// Busy with a key wait as well: not a change of the busy bit for the gate.
constexpr std::uint16_t kCoreBusyKeyWait = 0x0D;
constexpr int kDelayTicks = 10;
constexpr std::int32_t kHintRunTicks = 20;
constexpr std::uint32_t kActivationMarkTicks = 10;
constexpr std::uint16_t kSwitchKeys = 0x18;  // Ctrl+Alt

TMainWindow* CommandWindow() { return static_cast<TMainWindow*>(WindowTable[kCommandKind]); }

// After a retry that worked, the target is as new: the console windows lay
// their panes out again and every data window reads its lines again.
void RefreshAfterRetry() {
  for (TMainWindow* w : {ActiveCodeWindow, CommandWindow()})
    if (w && w->Handle() && !w->IsIconic()) w->SizeToClient();
  if (TQVWindow* inspect = WindowTable[kInspectKind]; inspect && inspect->Handle()) inspect->Refresh();
  RefreshDataWindows();
}

// The box for the error; false when the tick ends with it (a box that only
// informs, the program closing).
bool ShowDeferredError() {
  ErrorBoxOpen = Core().DeferredError();
  const SystemErrorResult result = ShowSystemErrorBox();
  ErrorBoxOpen = 0;
  if (result == SystemErrorResult::Closing && MainFrame) MainFrame->CloseWindow();
  if (result == SystemErrorResult::Retried) RefreshAfterRetry();
  return result != SystemErrorResult::Informed && result != SystemErrorResult::Closing;
}

// Steps the task for the console window with the keyboard focus (which then
// follows the task's keys), else for this one alone: a list window in front
// keeps the front.
void StepTask(TMainWindow& window) {
  TMainWindow* command = CommandWindow();
  if (command && FocusWindowHandle && FocusWindowHandle == command->Handle())
    command->ProcessKey();
  else if (ActiveCodeWindow && FocusWindowHandle && FocusWindowHandle == ActiveCodeWindow->Handle())
    ActiveCodeWindow->ProcessKey();
  else
    window.TMainWindow::ProcessKey();
}

void UpdateStatusLine(bool tick) {
  const std::uint16_t activeHint =
      static_cast<std::uint16_t>((ActiveKind > kInspectKind ? kCommandKind : ActiveKind) | kHintRequest);
  if (auto shown = StatusLinePass(tick, StatusHintKind, activeHint, GetShiftState() == kSwitchKeys))
    StatusBar->SetStatusText(shown->text, shown->colour);
}

// A bar hint left standing while the target runs goes after a while: the
// status line shows the run.
void ClearStaleRunHint(bool tick) {
  if (!tick) return;
  if ((Core().TargetRunning() || RunIndicator) && StatusBar->HintShown) {
    if (++HintRunTicks > kHintRunTicks) StatusBar->SetHintText({});
  } else {
    HintRunTicks = 0;
  }
  SetGuiRunState(Core().TargetRunning() ? 1 : 0);
}

void UpdatePcPane() {
  const std::uint32_t pc = Core().CurrentPc();
  if (pc == LastShownPc) return;
  LastShownPc = pc;
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(pc));
  StatusBar->SetPcText(text);
}

// A window just activated by a click keeps its activation mark a little
// while, so that the click is not taken as the start of a selection.
void ClearActivationMark() {
  TQVWindow* active = WindowTable[ActiveKind];
  if (active && active->SelectState == kSelectActivated && TickCount - active->ClickTick > kActivationMarkTicks)
    active->SelectState = kSelectIdle;
}

// A window that gave the front away for a moment (the back-trace window
// showing a frame, a new watch) gets it back ten ticks later.
void FinishDelayedActivation() {
  if (!DelayedActivation) {
    DelayCountdown = 0;
    return;
  }
  if (DelayCountdown == 0) DelayCountdown = kDelayTicks;
  if (--DelayCountdown > 0) return;
  const int kind = DelayedActivation - 1;
  DelayedActivation = 0;
  if (kind != ActiveKind) ActivateWindowKind(kind);
}

}  // namespace

void HeartbeatPass(TMainWindow& window, bool tick) {
  if (WindowsClosing) return;
  CommandCore& core = Core();
  if (tick) ++TickCount;
  // The work waits for the gate, which command enabling opens (in the idle
  // moments of the application's loop and of a modal dialog's loop): a change
  // of the task's busy bit closes it, so that stepping a busy task never
  // keeps the message loop from its idle passes. Until it opens, and while a
  // box of the heartbeat's own is open, a tick only writes the test dump's
  // frame part, which names an open dialog or box.
  if (!HeartbeatGate || ErrorBoxOpen) {
    DumpFrameForTests();
    return;
  }
  // An error left outside the task comes first: keys wait for it.
  if (core.DeferredError() && !ShowDeferredError()) return;
  if ((core.State() & kCoreBusyBit) != (LastCoreState & kCoreBusyBit) && core.State() != kCoreBusyKeyWait) {
    LastCoreState = core.State();
    HeartbeatGate = 0;
  }
  if (tick && SelectionWindow) SelectionWindow->DragStep();
  // A busy task goes on, and one waiting for a key polls the target, which
  // is how the stop of a free run gets reported.
  StepTask(window);
  if (WindowsClosing || !StatusBar) return;
  UpdateStatusLine(tick);
  ClearStaleRunHint(tick);
  UpdatePcPane();
  if (!tick) return;
  ClearActivationMark();
  FinishDelayedActivation();
}

}  // namespace melotax::ui
