/*
 * Lists the prepared call-chain lines and hands a chosen one to the command core. Construction,
 * ResetLines and activation of the window rebuild the lines together with LineCount, and GetLine
 * then cuts a line down to the columns chosen in ListViewOptions. Inspecting goes the other way:
 * the line is put in the input line and a key is posted to the core. Inspecting and column changes
 * need a stopped target.
 */
#include "ui/windows/backtrace_window.h"

#include "debug/stack/backtrace.h"
#include "debug/stack/stack_lines.h"
#include "kernel/input/key_input.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/console/text_screen_window.h"
#include "ui/windows/backtrace_columns.h"

namespace melotax::ui {

namespace {
constexpr wchar_t kInspectKey = 9;  // Tab (Ctrl+I)

bool TargetStopped() { return !Core().TargetRunning(); }
}  // namespace

const win::ResponseTable<TBtraceWindow>& TBtraceWindow::Responses() {
  static const auto table = win::ResponseTable<TBtraceWindow>()
                                .On(WM_MDIACTIVATE, &TBtraceWindow::EvMdiActivateMessage)
                                .On(WM_CHAR, &TBtraceWindow::EvCharMessage)
                                .OnCommand(CM_INSPECT, &TBtraceWindow::CmInspect, &TBtraceWindow::CeInspect)
                                .OnCommand(CM_BTRACESOURCE, &TBtraceWindow::CmSource, &TBtraceWindow::CeSource)
                                .OnCommand(CM_BTRACEADDRESS, &TBtraceWindow::CmAddress, &TBtraceWindow::CeAddress);
  return table;
}

TBtraceWindow::TBtraceWindow(win::MdiClient& parent, const std::string& title) : TSubWindow(parent, title) {
  Kind = kBacktraceKind;
  ApplySettings(0);
  LineCount = static_cast<std::uint32_t>(BuildBacktraceLines());
}

bool TBtraceWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }
bool TBtraceWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TSubWindow::FindEnabler(ce);
}

std::uint16_t TBtraceWindow::GetLine(int row, int line, std::string& text) {
  // A nonzero result means that the base has already settled this row.
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  text = ShownBacktraceLine(GetBacktraceLine(line), ListViewOptions.backtrace);
  return IsCursorRow(row) ? kLineCursor : kLineNormal;
}

void TBtraceWindow::ResetLines(int keep) {
  LineCount = static_cast<std::uint32_t>(BuildBacktraceLines());
  TSubWindow::ResetLines(keep);
}

void TBtraceWindow::EvMdiActivateMessage(win::Message& m) {
  // Both the window that loses activation and the one that gains it get this message; lParam names
  // the gaining one, so the lines are rebuilt just for that one.
  if (reinterpret_cast<HWND>(m.lParam) == Handle()) LineCount = static_cast<std::uint32_t>(BuildBacktraceLines());
  // The base's Find is called by name: this class's own would dispatch the message back to this
  // handler without end.
  TSubWindow::Find(m);
}

void TBtraceWindow::EvCharMessage(win::Message& m) {
  if (m.wParam == kInspectKey)
    CmInspect();
  else
    TSubWindow::EvChar(m);
}

void TBtraceWindow::EvLButtonDblClk(WPARAM keys, POINT point) {
  // The base goes first, because CmInspect works on the line that CursorLine() gives afterwards.
  TSubWindow::EvLButtonDblClk(keys, point);
  CmInspect();
}

void TBtraceWindow::CmInspect() {
  if (!Core().RequireTargetStopped() || LineCount == 0) return;
  // The prepared line goes out whole, so columns hidden in the window do not change what the core
  // receives.
  const std::string line = GetBacktraceLine(static_cast<int>(CursorLine()));
  if (ActiveCodeWindow) ActivateWindowKind(ActiveCodeWindow->Kind);
  SetInputLine(line.c_str(), false);
  PostCoreKey(CoreShowSourcePosition);
  // The window comes back to the front a few ticks later.
  DelayedActivation = static_cast<std::uint16_t>(kBacktraceKind + 1);
}

void TBtraceWindow::Toggle(std::uint16_t bit) {
  if (!Core().RequireTargetStopped()) return;
  // The prepared lines keep both columns, and GetLine reads the option anew, so a repaint is
  // enough and nothing is rebuilt.
  ListViewOptions.backtrace ^= bit;
  InvalidateAll();
}

void TBtraceWindow::CmSource() { Toggle(kBacktraceSourceColumn); }
void TBtraceWindow::CmAddress() { Toggle(kBacktraceAddressColumn); }

void TBtraceWindow::CeInspect(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && LineCount > 0); }
void TBtraceWindow::CeSource(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  ce.SetCheck(ListViewOptions.backtrace & kBacktraceSourceColumn);
}
void TBtraceWindow::CeAddress(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  ce.SetCheck(ListViewOptions.backtrace & kBacktraceAddressColumn);
}

}  // namespace melotax::ui
