/*
 * Turns the code cursor's row into a target address and acts on it. GetCursorLineAddress does the
 * lookup for both keys: the breakpoint toggle asks for an exact line and a beep, the run to the
 * cursor accepts a later line but refuses one with code in several places. After the action the
 * code window is brought up to date.
 */
#include "debug/run/cursor_line.h"

#include <optional>

#include "access/register_image.h"
#include "debug/run/break_table.h"
#include "debug/run/execution.h"
#include "debug/run/run_hooks.h"
#include "debug/run/run_symbols.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/services/error_report.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

namespace {

constexpr MessageId kMsgTooManyBreakPoints = 14;
constexpr std::uint32_t kNoSecondRecord = 0xFFFFFFFF;

bool Refuse(bool beep) {
  if (beep) SoundBeep();
  return false;
}

std::uint32_t Pc() { return RegisterImage.pc(); }

}  // namespace

bool GetCursorLineAddress(std::uint32_t& address, bool exact, bool beep) {
  address = 0;
  if (!CodeWindowFocus) return Refuse(beep);
  const auto row = static_cast<std::size_t>(CodeCursor.screenRow);
  if (CodeViewMode == ViewDisassembly) {
    if (CodeRowTable.kind[row] != RowInstruction) return Refuse(beep);
    address = CodeRowTable.entry[row];
    return true;
  }
  if (CodeViewMode != ViewSource) return Refuse(beep);
  const std::uint32_t line = CodeRowTable.entry[row];
  // The lookup may answer with a later line that has code; found.line tells which, and exact
  // refuses it.
  const LineAddress found = Symbols().modules.LineToAddress(CodeFileName, line);
  if (found.status != LineAddress::Found || found.address == 0 || found.address == 0xFFFFFFFFu) return Refuse(beep);
  if (exact && found.line != line) return Refuse(beep);
  // The caller without a beep runs the target, and one temporary break cannot cover two places.
  if (!beep && found.second != 0 && found.second != kNoSecondRecord) return false;
  address = found.address;
  return true;
}

void ToggleBreakpointAtCursor() {
  std::uint32_t address = 0;
  if (!GetCursorLineAddress(address, true, true)) {
    NoBeepOnce = 1;  // the refusal beeped already
    ShowStatusString(StrCannotSetBreak);
    return;
  }
  // The deletion is also the test: a result of 1 means no breakpoint was there, so one is to be
  // set.
  const bool added = DeleteBreakPointAt(address) != 0;
  if (added) {
    // Checked here as well as in AddBreakPoint so that a full table also beeps.
    if (BreakPointTable.size() >= kMaxBreakPoints) {
      SoundBeep();
      CmdError(kMsgTooManyBreakPoints);
      return;
    }
    ErrorFlag = 0;
    AddBreakPoint(address, 1, nullptr);
    if (ErrorFlag) {
      SoundBeep();
      ErrorFlag = 0;
      return;
    }
  }
  {
    CodePaneSelection pane;
    const int row = CodeCursor.screenRow;
    HighlightRow(row, added ? AttrBreakRow : AttrNormal);
    if (CodeViewMode == ViewSource) {
      MarkBreakpointRow(row);
      ShowCurrentLineBar();
    }
    // Drawn last, so on the PC's row the PC bar wins over the breakpoint colour.
    if (address == Pc()) HighlightRow(row, AttrPcBar);
  }
  GuiRequest.params.w[0] = added ? 1 : 0;
  PostGuiRequest(GuiRequestCode::RefreshBreakWindow);
}

void GoToCursor() {
  std::uint32_t address = 0;
  if (!GetCursorLineAddress(address, false, false)) {
    ShowStatusString(StrCannotSetBreak);
    return;
  }
  Hooks.CloseSourceFile();
  RunHooks.RemoveLineBar();
  RunToAddress(address);
  // The code window at the PC (the next A starts there too), at its line in
  // source view.
  CodeViewAddress = Pc();
  std::optional<SourcePosition> line;
  if (CodeViewMode == ViewSource) line = LineStartingAt(Pc());
  // Without a line starting at the PC, or outside source view, no line is recorded as the PC's.
  PcLine = line ? line->line : kPcLineNone;
  RunHooks.ShowStopPosition(Pc(), line);
  ShowStopMessage(true);
  RunHooks.DrawLineBar();
}

}  // namespace melotax
