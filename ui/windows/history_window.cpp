#include "ui/windows/history_window.h"

#include "debug/run/run_control.h"
#include "debug/trace/trace_display.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/dialogs/hist_fadr_dialog.h"

namespace melotax::ui {

namespace {
constexpr std::uint16_t kDumpForm = 1;
constexpr std::uint16_t kInstructionForm = 2;
// Menu texts of the display switch and the recording's stop and restart.
constexpr std::uint16_t StrShowInstructions = 1016;
constexpr std::uint16_t StrShowDump = 1017;
constexpr std::uint16_t StrStopRecording = 1021;
constexpr std::uint16_t StrRestartRecording = 1022;

// The run control's refresh request is being served.
bool ServingRefreshRequest = false;
}  // namespace

const win::ResponseTable<THistoryWindow>& THistoryWindow::Responses() {
  static const auto table =
      win::ResponseTable<THistoryWindow>()
          .OnCommand(CM_HISTDISPLAY, &THistoryWindow::CmToggleDisplay, &THistoryWindow::CeToggleDisplay)
          .OnCommand(CM_HISTJUMP, &THistoryWindow::CmJumpToFrame, &THistoryWindow::CeJumpToFrame)
          .OnCommand(CM_HISTSTOPGO, &THistoryWindow::CmTraceStopGo, &THistoryWindow::CeTraceStopGo)
          .OnCommand(CM_EVENTSETUP, &THistoryWindow::CmEventSetup, &THistoryWindow::CeTargetStopped)
          .OnCommand(CM_TRACEMODESETUP, &THistoryWindow::CmTraceModeSetup, &THistoryWindow::CeTargetStopped);
  return table;
}

THistoryWindow::THistoryWindow(win::MdiClient& parent, const std::string& title) : TSubWindow(parent, title) {
  Kind = kHistoryKind;
  ApplySettings(0);
  HeaderRows = 1;
  ListCursorRow = OldListCursorRow = 1;
  LineCount = 1;
  // The printer's form follows the window's.
  TraceDisplayFlags = static_cast<std::uint16_t>((TraceDisplayFlags & ~TraceFormMask) | kInstructionForm);
  if (!HasTable()) ExitFlag = ExitClosing;
}

bool THistoryWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }
bool THistoryWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TSubWindow::FindEnabler(ce);
}

std::uint16_t THistoryWindow::GetLine(int row, int line, std::string& text) {
  if (Core().DeferredError()) return TSubWindow::GetLine(row, line, text);
  // Rows below what the painting reaches (the test dump, the selection
  // read every row) are empty: finding their line would move the window.
  if (row > 0 && TopLine + static_cast<std::uint32_t>(row) >= LineCount) {
    text.clear();
    return kLineNormal;
  }
  return HistoryLine(row, line, text);
}

void THistoryWindow::Paint(const win::Dc& dc, const RECT& invalid) {
  // From the header down: each row's line is found from the one above.
  RECT fromTop = invalid;
  fromTop.top = 0;
  TSubWindow::Paint(dc, fromTop);
}

bool THistoryWindow::ServingRefresh() const { return ServingRefreshRequest; }

void THistoryWindow::HideScrollBar() {
  if (!Handle()) return;
  ShowScrollBar(Handle(), SB_VERT, FALSE);
  ScrollBarState &= static_cast<std::uint16_t>(~2u);
}

void THistoryWindow::ShowScrolledToEnd() {
  if (!Handle()) return;
  if (ScrollBarState == 3) SetScrollPos(Handle(), SB_VERT, 1000, TRUE);
  InvalidateAll();
}

void THistoryWindow::RedrawList() {
  TakeCurrentAsOld();
  if (!Handle() || IsIconic()) return;
  InvalidateAll();
  UpdateWindow(Handle());
  UpdateScrollPos();
}

void THistoryWindow::LineDown() {
  if (ListCursorRow + 1 == Rows) {
    ScrollLineDown();
  } else if (static_cast<std::uint32_t>(ListCursorRow + 1) < LineCount) {
    ++ListCursorRow;
    RedrawAfterMove();
  }
}

void THistoryWindow::LineUp() {
  if (ListCursorRow == 0 && TopLine == 0 && TopFrameLine == 0) return;
  if (ListCursorRow <= HeaderRows) {
    ScrollLineUp();
  } else {
    --ListCursorRow;
    RedrawAfterMove();
  }
}

bool THistoryWindow::ScrollLineDown() {
  if (!AdvanceTop()) {
    ShowScrolledToEnd();
    return false;
  }
  RedrawList();
  return true;
}

bool THistoryWindow::ScrollLineUp() {
  if (!RetreatTop()) return false;
  RedrawList();
  return true;
}

void THistoryWindow::CmToggleDisplay() {
  const std::uint16_t form = (Request.flags & kDumpForm) ? kInstructionForm : kDumpForm;
  // The window's flags become the form alone: a trace history that was
  // switched off is read from now on.
  Request.flags = form;
  HistoryFlags = static_cast<std::uint16_t>(HistoryFlags & ~HistoryTraceOff);
  TraceDisplayFlags = static_cast<std::uint16_t>((TraceDisplayFlags & ~TraceFormMask) | form);
  ResetLines(kHistoryRebuild);
}

void THistoryWindow::CmJumpToFrame() {
  if (LineCount == 1) return;
  std::int32_t frame = 0;
  HistFadrDialog dialog(*this, frame);
  if (dialog.Execute() != IDOK) return;
  if (JumpToFrame(frame)) RedrawList();
}

void THistoryWindow::CmTraceStopGo() {
  if (!Core().TargetRunning()) return;
  RunCoreCall("", CoreCallKind::ToggleTraceRecording);
  // The rows follow: the sampling message while the trace records, else
  // what can be read of it.
  InvalidateAll();
}

// No event or trace-mode set-up exists: only the stopped target is asked for.
void THistoryWindow::CmEventSetup() { Core().RequireTargetStopped(); }
void THistoryWindow::CmTraceModeSetup() { Core().RequireTargetStopped(); }

void THistoryWindow::CeToggleDisplay(win::CommandEnabler& ce) {
  ce.Enable(true);
  ce.SetText(std::string(StringText((Request.flags & kDumpForm) ? StrShowInstructions : StrShowDump)).c_str());
}

void THistoryWindow::CeJumpToFrame(win::CommandEnabler& ce) { ce.Enable(LineCount != 1); }

void THistoryWindow::CeTraceStopGo(win::CommandEnabler& ce) {
  ce.Enable(Core().TargetRunning());
  ce.SetText(std::string(StringText(IsTraceReadable() ? StrRestartRecording : StrStopRecording)).c_str());
}

void THistoryWindow::CeTargetStopped(win::CommandEnabler& ce) { ce.Enable(!Core().TargetRunning()); }

void RefreshHistoryWindow() {
  TSubWindow* history = ListWindowOfKind(kHistoryKind);
  if (!history) return;
  ServingRefreshRequest = true;
  history->ResetLines(kHistoryKeep);
  ServingRefreshRequest = false;
}

}  // namespace melotax::ui
