#pragma once
// The debugger's windows by kind, and the operations that activate and switch
// them and hand run keys to the command task.
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "kernel/task/window_kinds.h"
#include "ui/dialogs/combo_history.h"

namespace melotax::ui {

class TQVWindow;
class TMainWindow;

inline constexpr std::uint16_t kHintRequest = 0x4000;  // StatusHintKind: a hint is asked for
inline constexpr std::uint16_t kWindowSwitchHint = 13;

extern std::array<TQVWindow*, kWindowKinds> WindowTable;
extern std::uint16_t ActiveKind;
extern std::uint16_t StatusHintKind;
extern std::uint32_t WindowsClosing;
// The code window that shows the code pane live.
extern TMainWindow* ActiveCodeWindow;
// Heartbeat ticks (55 ms) since start.
extern std::uint32_t TickCount;

// The one mouse selection: its window, the columns of the row being
// selected (start, end, row length), the moving end and the rows scrolled.
struct SelectionColumnsRecord {
  std::uint16_t start = 0, end = 0, rowLength = 0;
};
extern TQVWindow* SelectionWindow;
extern std::uint32_t LastPopupTick;
extern SelectionColumnsRecord SelectionColumns;
extern std::int32_t SelectionRow;
extern std::int32_t SelectionScroll;

// Find strings; find-next takes its selection.
extern ComboHistory FindHistory;
// The frame's other dialog histories: inspect ranges and values, inspect and
// watch expressions, breakpoint addresses.
extern ComboHistory RangeHistory;
extern ComboHistory ChangeHistory;
extern ComboHistory ExpressionHistory;
extern ComboHistory BreakAddressHistory;

// Selection states.
enum : std::uint16_t {
  kSelectIdle = 0,
  kSelectArmed = 1,
  kSelectDragging = 2,
  kSelectBelow = 4,
  kSelectAbove = 8,
  kSelectFinishing = 10,
  kSelectPageCopy = 0x4000,
  kSelectActivated = 0x8000
};

// A window kind + 1 that the heartbeat activates again a few ticks later
// (0 none); while it is set, and while InspectOpening is set (an inspect
// window opens or runs a system command), inspect windows stay open.
extern std::uint16_t DelayedActivation;
extern std::uint16_t InspectOpening;

void ActivateWindowKind(int kind);
void NextWindowKind(bool backward);
void ToggleMaximize();
// Closes the inspect windows unless one of the hold flags is set.
void CloseInspectWindow();
// Refreshes the listed kinds (ended by 0xFF); list windows reload their
// lines, the others repaint.
void RefreshWindowList(const std::uint8_t* kinds);
// Escapes a busy task for at most ten seconds.
void AbortBusyCore();
// Hands a run key (or, with bit 15 set, a core command code) to the command
// task and wakes it through the live code window.
void PostCoreKey(std::uint16_t code);
// Modifier bits of the live keyboard: 1 Shift, 8 Alt, 16 Ctrl.
std::uint16_t GetShiftState();

}  // namespace melotax::ui
