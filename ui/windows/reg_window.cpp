/*
 * Lists the target's registers as text lines and turns keys, double clicks and menu commands into
 * edits of the line under the cursor or into changes of what the lines show. The base class asks
 * for each row through GetLine, which also keeps the cursor line's text for the enablers. Edits go
 * through Step and display options through ToggleOption; both end by having windows drawn again.
 * LineCount must follow the sections switched on, so ResetLines counts again before the base lays
 * out the list.
 */
#include "ui/windows/reg_window.h"

#include "debug/registers/register_table.h"
#include "debug/registers/register_window.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/frame/main_frame.h"
#include "ui/framework/strings.h"

namespace melotax::ui {

namespace {
// The quick edits end at the PC: HI, LO and the later sections have none.
constexpr std::uint32_t kFirstLineWithoutSteps = 33;
constexpr UINT kSinglePrecisionLabel = 1024;
constexpr UINT kDoublePrecisionLabel = 1025;

bool TargetStopped() { return !Core().TargetRunning(); }
}  // namespace

// Built once, on the first call, and shared by all register windows. Each command is paired with
// the enabler that sets its menu item's state; zero, increment and decrement share CeStep.
const win::ResponseTable<TRegWindow>& TRegWindow::Responses() {
  static const auto table = win::ResponseTable<TRegWindow>()
                                .OnCommand(CM_REGCHANGE, &TRegWindow::CmChange, &TRegWindow::CeChange)
                                .OnCommand(CM_REGZERO, &TRegWindow::CmZero, &TRegWindow::CeStep)
                                .OnCommand(CM_REGINCREMENT, &TRegWindow::CmIncrement, &TRegWindow::CeStep)
                                .OnCommand(CM_REGDECREMENT, &TRegWindow::CmDecrement, &TRegWindow::CeStep)
                                .OnCommand(CM_REGDECIMAL, &TRegWindow::CmDecimal, &TRegWindow::CeDecimal)
                                .OnCommand(CM_REGMEMORY, &TRegWindow::CmMemory, &TRegWindow::CeMemory)
                                .OnCommand(CM_REGSYMBOL, &TRegWindow::CmSymbol, &TRegWindow::CeSymbol)
                                .OnCommand(CM_REGCP0, &TRegWindow::CmCp0, &TRegWindow::CeCp0)
                                .OnCommand(CM_REGTLB, &TRegWindow::CmTlb, &TRegWindow::CeTlb)
                                .OnCommand(CM_REGFPU, &TRegWindow::CmFpu, &TRegWindow::CeFpu)
                                .OnCommand(CM_REGFPUPRECISION, &TRegWindow::CmFpuPrecision, &TRegWindow::CeFpuPrecision)
                                .OnCommand(CM_REG64BIT, &TRegWindow::Cm64Bit, &TRegWindow::Ce64Bit);
  return table;
}

TRegWindow::TRegWindow(win::MdiClient& parent, const std::string& title) : TSubWindow(parent, title) {
  Kind = kRegisterKind;
  ApplySettings(0);
  LineCount = static_cast<std::uint32_t>(CountRegisterLines());
}

// The window's own table comes first; the base is asked only when that table did not handle the
// message.
bool TRegWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }
bool TRegWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TSubWindow::FindEnabler(ce);
}

std::uint16_t TRegWindow::GetLine(int row, int line, std::string& text) {
  // A nonzero answer means the base has already settled the text, for a deferred error or a line
  // out of range.
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  text = GetRegisterLine(line, TargetColumnSources());
  // The cursor test comes before the change test, so a changed register under the cursor gets the
  // cursor colours, not the highlight. The saved text is what CeChange looks at.
  if (IsCursorRow(row)) {
    CursorLineText = text;
    return kLineCursor;
  }
  return RegisterLineChanged(line) ? kLineHighlight : kLineNormal;
}

void TRegWindow::Refresh() {
  // The values are taken before the lines are reset, so that the rows drawn next show the new
  // change marks.
  NoteRegisterValues();
  ResetLines(1);
}

void TRegWindow::ResetLines(int keep) {
  // With a stale count the base's GetLine would blank the lines of a section just switched on.
  LineCount = static_cast<std::uint32_t>(CountRegisterLines());
  TSubWindow::ResetLines(keep);
}

// The base first moves the cursor to the clicked row, so the edit applies to that line. Enter
// arrives here too, through EvChar, and edits the current line.
void TRegWindow::EvLButtonDblClk(WPARAM keys, POINT point) {
  TSubWindow::EvLButtonDblClk(keys, point);
  CmChange();
}

// The function keys call the commands directly, without passing an enabler, so the commands
// themselves check that the target is stopped.
void TRegWindow::KeyF3() { CmZero(); }
void TRegWindow::KeyF6() { CmSymbol(); }
void TRegWindow::KeyF7() { CmMemory(); }
void TRegWindow::KeyF9() { CmDecimal(); }

// --- edits -----------------------------------------------------------------

void TRegWindow::CmChange() { Step(static_cast<int>(RegisterWindowAction::Edit)); }
void TRegWindow::CmZero() { Step(static_cast<int>(RegisterWindowAction::Zero)); }
void TRegWindow::CmIncrement() { Step(static_cast<int>(RegisterWindowAction::Increment)); }
void TRegWindow::CmDecrement() { Step(static_cast<int>(RegisterWindowAction::Decrement)); }

// Common path of the four edits. A false result from RegisterWindowCommand gives a beep and leaves
// the other windows as they are.
void TRegWindow::Step(int action) {
  if (!Core().RequireTargetStopped()) return;
  if (!RegisterWindowCommand(static_cast<RegisterWindowAction>(action), static_cast<int>(CursorLine()))) {
    Beep();
    return;
  }
  // A register's new value also moves what the other windows show (the
  // stack from SP, the memory column, the watches).
  RefreshDataWindows();
}

// --- display options -------------------------------------------------------

void TRegWindow::ToggleOption(std::uint16_t bit, bool recount) {
  // Exclusive or flips the one bit and keeps the other options. With recount the virtual
  // ResetLines counts the lines again; without it only the text of existing lines differs, and a
  // repaint is enough.
  RegViewOptions ^= bit;
  if (recount)
    ResetLines(1);
  else
    InvalidateAll();
}

void TRegWindow::CmDecimal() {
  if (Core().RequireTargetStopped()) ToggleOption(RegViewDecimal, false);
}
void TRegWindow::CmMemory() {
  if (Core().RequireTargetStopped()) ToggleOption(RegViewMemoryAt, false);
}
void TRegWindow::CmSymbol() {
  if (Core().RequireTargetStopped()) ToggleOption(RegViewSymbol, false);
}
void TRegWindow::CmCp0() {
  if (Core().RequireTargetStopped()) ToggleOption(RegViewCp0, true);
}
void TRegWindow::CmTlb() {
  if (Core().RequireTargetStopped()) ToggleOption(RegViewTlb, true);
}
void TRegWindow::CmFpu() {
  if (Core().RequireTargetStopped()) ToggleOption(RegViewFpu, true);
}
void TRegWindow::CmFpuPrecision() {
  if (Core().RequireTargetStopped()) ToggleOption(RegViewFpuDouble, true);
}
void TRegWindow::Cm64Bit() { ToggleOption(RegView64, true); }

// --- enablers --------------------------------------------------------------

void TRegWindow::CeChange(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && !CursorLineText.empty()); }

void TRegWindow::CeStep(win::CommandEnabler& ce) {
  // PaintedCursorLine gives -1 when no cursor row is painted. With TopLine 28 and the cursor
  // painted on the fifth row the line is 28 + 5 - 1 = 32, the last one allowed; one line further
  // down the items are disabled.
  const std::int64_t line = PaintedCursorLine();
  ce.Enable(TargetStopped() && line >= 0 && line < kFirstLineWithoutSteps);
}

void TRegWindow::CeDecimal(win::CommandEnabler& ce) {
  // CeChange sets the enabled state, so these column options also need a painted cursor line,
  // unlike the section options below.
  CeChange(ce);
  ce.SetCheck(RegViewOptions & RegViewDecimal);
}
void TRegWindow::CeMemory(win::CommandEnabler& ce) {
  CeChange(ce);
  ce.SetCheck(RegViewOptions & RegViewMemoryAt);
}
void TRegWindow::CeSymbol(win::CommandEnabler& ce) {
  CeChange(ce);
  ce.SetCheck(RegViewOptions & RegViewSymbol);
}
void TRegWindow::CeCp0(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  ce.SetCheck(RegViewOptions & RegViewCp0);
}
void TRegWindow::CeTlb(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  ce.SetCheck(RegViewOptions & RegViewTlb);
}
void TRegWindow::CeFpu(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  ce.SetCheck(TargetStopped() && (RegViewOptions & RegViewFpu));
}
void TRegWindow::CeFpuPrecision(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  // The item names the precision it switches to.
  ce.SetText(
      win::LoadResourceString((RegViewOptions & RegViewFpuDouble) ? kSinglePrecisionLabel : kDoublePrecisionLabel)
          .c_str());
}
void TRegWindow::Ce64Bit(win::CommandEnabler& ce) { ce.Enable(false); }

}  // namespace melotax::ui
