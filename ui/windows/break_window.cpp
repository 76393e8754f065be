#include "ui/windows/break_window.h"

#include <algorithm>

#include "debug/run/break_table.h"
#include "kernel/services/feature_stubs.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/console/text_screen_window.h"
#include "ui/dialogs/break_point_dialog.h"
#include "ui/framework/strings.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {
// Operations of the break list (with the 1-based line in the low byte).
enum : std::uint16_t {
  kBreakToggle = 0,
  kBreakListChanged = 0x2001,  // added or loaded; bit 0: the cursor goes to the last line
  kBreakDelete = 0x4000,
  kBreakDeleteAll = 0x8000,
  // With this bit an operation needs no cursor line and none is added to its word; 0x2001 is this
  // bit together with kCursorToLastBit.
  kWholeListBit = 0x2000,
  kCursorToLastBit = 1,
};
// Lines of the list at most: the header and 15 breakpoints.
constexpr std::uint32_t kMaxLines = kMaxBreakPoints + 1;
constexpr std::uint16_t kEnabledBit = 0x8000;
constexpr UINT kDisableLabel = 1005;
constexpr UINT kEnableLabel = 1006;

bool TargetStopped() { return !Core().TargetRunning(); }
}  // namespace

const win::ResponseTable<TBreakWindow>& TBreakWindow::Responses() {
  static const auto table =
      win::ResponseTable<TBreakWindow>()
          .OnCommand(CM_ADDBREAK, &TBreakWindow::CmAddBreak, &TBreakWindow::CeAddBreak)
          .OnCommand(CM_ENABLEBREAK, &TBreakWindow::CmEnableBreak, &TBreakWindow::CeCursorBreak)
          .OnCommand(CM_DELETEBREAK, &TBreakWindow::CmDeleteBreak, &TBreakWindow::CeCursorBreak)
          .OnCommand(CM_DELETEALLBREAKS, &TBreakWindow::CmDeleteAllBreaks, &TBreakWindow::CeHasBreaks)
          .OnCommand(CM_SAVEBREAKS, &TBreakWindow::CmSaveBreaks, &TBreakWindow::CeSaveBreaks)
          .OnCommand(CM_LOADBREAKS, &TBreakWindow::CmLoadBreaks, &TBreakWindow::CeLoadBreaks)
          .OnCommand(CM_HARDWAREBREAK, &TBreakWindow::CmHardwareBreak, &TBreakWindow::CeHardwareBreak);
  return table;
}

TBreakWindow::TBreakWindow(win::MdiClient& parent, const std::string& title) : TSubWindow(parent, title) {
  HeaderRows = 1;
  // Row 0 holds the header, so the cursor starts on the row below it.
  ListCursorRow = OldListCursorRow = 1;
  Kind = kBreakKind;
  ApplySettings(0);
  LineCount = static_cast<std::uint32_t>(BreakWindowLineCount());
}

bool TBreakWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }
bool TBreakWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TSubWindow::FindEnabler(ce);
}

std::uint16_t TBreakWindow::GetLine(int row, int line, std::string& text) {
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  if (row == 0) {
    text = GetBreakWindowLine(0);
    return kLineNormal;
  }
  // An empty table gives blank rows and no cursor bar.
  text = EntryCount() ? GetBreakWindowLine(static_cast<std::size_t>(line)) : std::string();
  return IsCursorRow(row) && EntryCount() ? kLineCursor : kLineNormal;
}

void TBreakWindow::ResetLines(int) {
  // Counted before the cursor is aimed, since AimCursorAtLastLine works from LineCount.
  LineCount = static_cast<std::uint32_t>(BreakWindowLineCount());
  // The command task's "breakpoints changed" asks for the new last line.
  CommandCore& core = Core();
  if (core.RequestCode() == GuiRequestCode::RefreshBreakWindow && (core.RequestWord(0) & kCursorToLastBit))
    AimCursorAtLastLine();
  // The caller's keep value is ignored; the base gets 1 on every reset.
  TSubWindow::ResetLines(1);
}

void TBreakWindow::AimCursorAtLastLine() {
  if (EntryCount() == 0) return;
  const auto rows = static_cast<std::uint32_t>(std::max<int>(Rows, 1));
  // With 10 rows and 14 lines the top becomes 4 and the cursor row 9, and 4 + 9 = 13 is the last
  // line counted from 0. With 5 lines the top stays 0 and the row is 4. At least one row is
  // assumed above, so the cursor row cannot become -1.
  OldTopLine = LineCount > rows ? LineCount - rows : 0;
  OldListCursorRow = static_cast<std::int32_t>(std::min(rows, LineCount) - 1);
}

// Reads the number back out of the displayed text, so it depends on the column layout of
// GetBreakWindowLine: the number in columns 1 and 2, the state in column 5. "12" gives 1 * 10 + 2
// = 12, a blank in front of 7 gives 7, and an 'E' turns 12 into 0x800C. A 'B' in column 1 stands
// for the last breakpoint, whose number is the entry count.
std::uint16_t TBreakWindow::CursorBreakNumber() const {
  if (EntryCount() == 0 || PaintedCursorLine() < 0) return 0;
  const std::string text = GetBreakWindowLine(static_cast<std::size_t>(PaintedCursorLine()));
  if (text.size() < 6) return 0;
  std::uint16_t number = 0;
  if (text[1] == 'B') {
    number = static_cast<std::uint16_t>(LineCount - 1);
  } else {
    const int tens = text[1] == ' ' ? 0 : text[1] - '0';
    number = static_cast<std::uint16_t>(tens * 10 + (text[2] - '0'));
  }
  return text[5] == 'E' ? static_cast<std::uint16_t>(number | kEnabledBit) : number;
}

void TBreakWindow::EvLButtonDblClk(WPARAM keys, POINT point) {
  TSubWindow::EvLButtonDblClk(keys, point);
  if (ListCursorRow != 0 && CursorLine() != EntryCount() + 1) CmEnableBreak();
}

// --- operations ------------------------------------------------------------

void TBreakWindow::PostBreakCommand(std::uint16_t operation) {
  if (!Core().RequireTargetStopped()) return;
  // The test uses LineCount, so a command that has changed the table must recount before it comes
  // here.
  if (EntryCount() == 0 || (!(operation & kWholeListBit) && PaintedCursorLine() < 0)) {
    Beep();
    return;
  }
  std::uint32_t word = operation;
  if (!(operation & kWholeListBit)) word |= static_cast<std::uint32_t>(PaintedCursorLine());
  // The task applies it to the table and the target, redraws the code pane
  // and asks this window to refresh.
  Core().SetRequestWord(0, word);
  // Posted after the word is stored, because the task needs the word when it takes up the key.
  PostCoreKey(CoreBreakListOp);
}

void TBreakWindow::CmAddBreak() {
  if (!Core().RequireTargetStopped()) return;
  // The header counts too: 16 lines mean that all 15 places are taken.
  if (LineCount >= kMaxLines) {
    Beep();
    return;
  }
  if (BreakPointDialog(*this).Execute() != IDOK) return;
  // Without this recount the first breakpoint added to an empty list would be refused by
  // PostBreakCommand with a beep.
  LineCount = static_cast<std::uint32_t>(BreakWindowLineCount());
  PostBreakCommand(kBreakListChanged);
}

void TBreakWindow::CmEnableBreak() { PostBreakCommand(kBreakToggle); }
void TBreakWindow::CmDeleteBreak() { PostBreakCommand(kBreakDelete); }
void TBreakWindow::CmDeleteAllBreaks() { PostBreakCommand(kBreakDeleteAll); }

void TBreakWindow::CmSaveBreaks() {
  if (!Core().RequireTargetStopped()) return;
  if (EntryCount() == 0) {
    Beep();
    return;
  }
  RunCoreCall("", CoreCallKind::SaveBreakPoints);
}

void TBreakWindow::CmLoadBreaks() {
  if (!Core().RequireTargetStopped()) return;
  if (SavedBreakList.empty()) {
    Beep();
    return;
  }
  RunCoreCall("", CoreCallKind::RestoreBreakPoints);
  // The list may have been empty before the load, so it is recounted before the request is posted.
  LineCount = static_cast<std::uint32_t>(BreakWindowLineCount());
  PostBreakCommand(kBreakListChanged);
}

void TBreakWindow::CmHardwareBreak() {
  if (Core().RequireTargetStopped()) BhFeatureStub(0, 0, 0, nullptr);
}

// --- enablers --------------------------------------------------------------

void TBreakWindow::CeAddBreak(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && LineCount < kMaxLines); }

void TBreakWindow::CeHasBreaks(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && EntryCount() > 0); }

void TBreakWindow::CeCursorBreak(win::CommandEnabler& ce) {
  const std::int64_t n = PaintedCursorLine();
  ce.Enable(TargetStopped() && n >= 1 && n <= EntryCount());
  // The enable item names what it does to the cursor's breakpoint.
  if (ce.Id() == CM_ENABLEBREAK)
    ce.SetText(win::LoadResourceString((CursorBreakNumber() & kEnabledBit) ? kDisableLabel : kEnableLabel).c_str());
}

void TBreakWindow::CeSaveBreaks(win::CommandEnabler& ce) { CeHasBreaks(ce); }

// Loading depends on the saved list alone, so it is offered while the table is empty too.
void TBreakWindow::CeLoadBreaks(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && !SavedBreakList.empty()); }

void TBreakWindow::CeHardwareBreak(win::CommandEnabler& ce) { ce.Enable(false); }

}  // namespace melotax::ui
