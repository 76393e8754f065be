#pragma once
// The heartbeat: timer 1 of the first code window, every 55 ms, and the
// wake-ups posted to the live code window. It shows the "System Error" box
// of an error left outside the command task, steps the task, keeps the
// status line, the PC pane and a selection held outside the rows going, and
// finishes delayed activations.
#include <cstdint>

namespace melotax::ui {

class TMainWindow;

// 1 while the heartbeat may do its work; the stop command's enabler and the
// frame's idle pass set it, a change of the task's busy bit clears it.
extern std::uint16_t HeartbeatGate;
// The task's state when the heartbeat last saw its busy bit change.
extern std::uint16_t LastCoreState;
// The DeferredError whose box is open (0 none): ticks meanwhile do nothing.
extern std::uint16_t ErrorBoxOpen;
// The PC the PC pane shows.
extern std::uint32_t LastShownPc;
// Ticks a bar hint has stood while the target runs.
extern std::int32_t HintRunTicks;
// Ticks left until a delayed activation.
extern std::int32_t DelayCountdown;

// One pass, for `window`'s WM_TIMER: `tick` for the timer (a posted wake-up
// steps the task but counts no time).
void HeartbeatPass(TMainWindow& window, bool tick);

}  // namespace melotax::ui
