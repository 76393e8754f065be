/*
 * Shows the target's stack as a list with a fixed number of lines and two optional columns. The
 * base class handles painting, cursor moves and scrolling and asks GetLine for each row's text.
 * Both column options pass through Toggle, which flips a bit in the shared ListViewOptions.
 */
#include "ui/windows/stack_window.h"

#include "debug/stack/stack_lines.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"

namespace melotax::ui {

namespace {
bool TargetStopped() { return !Core().TargetRunning(); }
}  // namespace

const win::ResponseTable<TStackWindow>& TStackWindow::Responses() {
  static const auto table = win::ResponseTable<TStackWindow>()
                                .OnCommand(CM_STACKSYMBOL, &TStackWindow::CmSymbol, &TStackWindow::CeSymbol)
                                .OnCommand(CM_STACKADDRESS, &TStackWindow::CmAddress, &TStackWindow::CeAddress);
  return table;
}

TStackWindow::TStackWindow(win::MdiClient& parent, const std::string& title) : TSubWindow(parent, title) {
  Kind = kStackKind;
  ApplySettings(0);
  LineCount = kStackWindowLines;
}

bool TStackWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }
bool TStackWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TSubWindow::FindEnabler(ce);
}

std::uint16_t TStackWindow::GetLine(int row, int line, std::string& text) {
  // Nonzero means the base has already answered, so GetStackLine is asked only for lines within
  // LineCount.
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  text = GetStackLine(line);
  return IsCursorRow(row) ? kLineCursor : kLineNormal;
}

// The F6 and F7 keys come here without an enabler, hence the check. The options do not change
// LineCount, so a repaint is enough.
void TStackWindow::Toggle(std::uint16_t bit) {
  if (!Core().RequireTargetStopped()) return;
  ListViewOptions.stack ^= bit;
  InvalidateAll();
}

void TStackWindow::CmSymbol() { Toggle(kStackSymbolColumn); }
void TStackWindow::CmAddress() { Toggle(kStackAddressColumn); }

void TStackWindow::CeSymbol(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  ce.SetCheck(ListViewOptions.stack & kStackSymbolColumn);
}
void TStackWindow::CeAddress(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped());
  ce.SetCheck(ListViewOptions.stack & kStackAddressColumn);
}

}  // namespace melotax::ui
