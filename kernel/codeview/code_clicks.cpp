#include "kernel/codeview/code_clicks.h"

#include <optional>

#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/input/key_actions.h"
#include "kernel/input/key_hooks.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/gui_side_call.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

// The address and instruction word of a disassembly row (columns 0 to 7 of
// the address, up to the word) toggle its breakpoint; the rest moves the cursor.
constexpr int kDisassemblyToggleColumns = 8;

bool TargetRuns() { return (TargetRunState & 1) != 0; }

// The breakpoint of the clicked row, toggled as the window side would: its
// errors show on the status line. The code cursor stays where it was.
void ToggleBreakpointOfRow(int row) {
  if (TargetRuns()) {
    ShowStatusString(StrTargetRunning);
    return;
  }
  HideCurrentLineBar();
  const std::uint16_t cursorRow = CodeCursor.screenRow;
  CodeCursor.screenRow = static_cast<std::uint16_t>(row);
  RunAsGuiSideCall(KeyHooks.ToggleBreakAtCursor);
  HideCurrentLineBar();
  CodeCursor.screenRow = cursorRow;
  ShowCurrentLineBar();
}

void MoveCursorTo(int column, int row) {
  HideCurrentLineBar();
  CodeCursor.screenRow = static_cast<std::uint16_t>(row);
  CodeCursor.screenColumn = static_cast<std::uint16_t>(column);
  CodeCursor.textColumn = static_cast<std::uint16_t>(column + CodeHScroll);
  ShowCurrentLineBar();
}

void ClickInSource(int column, int row) {
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr) return;
  const std::optional<CodeSourceLine> line =
      services->SourceLine(CodeFileName, CodeRowTable.entry[static_cast<std::size_t>(row)]);
  if (!line) return;
  // A click on a character of the text; the prefix cells never count as
  // text, whatever the horizontal scroll.
  if (column >= kFirstTextColumn && column + CodeHScroll - kFirstTextColumn < static_cast<int>(line->text.size())) {
    MoveCursorTo(column, row);
    return;
  }
  if (column <= kFirstTextColumn) ToggleBreakpointOfRow(row);
}

void ClickInDisassembly(int column, int row) {
  if (column < kDisassemblyToggleColumns) {
    ToggleBreakpointOfRow(row);
    return;
  }
  CodeCursor.screenRow = static_cast<std::uint16_t>(row);
  ShowCursorSymbolTitle();
}

}  // namespace

void ClickAtCell() {
  const int column = ClickCell.column;
  const int row = ClickCell.row;
  const ScreenWindowContext& console = ScreenWindowContexts[ScreenConsole];
  if (row >= console.top && row < console.bottom) {
    if (CodeWindowFocus) KeyHooks.ToggleCodeFocus();
    return;
  }
  if (row < CodePaneTop() || row >= CodePaneBottom()) return;
  if (!CodeWindowFocus) KeyHooks.ToggleCodeFocus();
  if (CodeViewMode == ViewSource)
    ClickInSource(column, row);
  else if (CodeViewMode == ViewDisassembly)
    ClickInDisassembly(column, row);
}

void DoubleClickAtCell() {
  if (CodeViewMode != ViewSource || TargetRuns()) return;
  if (ClickCell.column != CodeCursor.screenColumn || ClickCell.row != CodeCursor.screenRow) return;
  RunKeyAction(ActionInspectAtCursor);
}

}  // namespace melotax
