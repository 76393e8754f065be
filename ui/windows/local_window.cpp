/*
 * Shows the local variables as a tree, fetching each line's text, expression and node toggling
 * from the locals list by line number. The list is built from the old position, so a command that
 * wants to keep the cursor must store the current position before it resets the lines. Commands
 * are looked up in this class's table first, then in the tree window's.
 */
#include "ui/windows/local_window.h"

#include "debug/stack/stack_lines.h"
#include "debug/watch/locals_lines.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"

namespace melotax::ui {

namespace {
constexpr int kExpressionOfLine = 0x8000;

bool TargetStopped() { return !Core().TargetRunning(); }
}  // namespace

const win::ResponseTable<TLocalWindow>& TLocalWindow::Responses() {
  static const auto table = win::ResponseTable<TLocalWindow>()
                                .OnCommand(CM_INSPECT, &TLocalWindow::CmInspect, &TLocalWindow::CeLines)
                                .OnCommand(CM_WATCH, &TLocalWindow::CmWatch, &TLocalWindow::CeLines)
                                .OnCommand(CM_LOCALELEMENT, &TLocalWindow::CmShowElement, &TLocalWindow::CeShowElement)
                                .OnCommand(CM_LOCALOFFSET, &TLocalWindow::CmShowOffset, &TLocalWindow::CeShowOffset);
  return table;
}

TLocalWindow::TLocalWindow(win::MdiClient& parent, const std::string& title) : TTreeWindow(parent, title) {
  Kind = kLocalKind;
  ApplySettings(0);
  CountLines();
  TakeCurrentAsOld();
}

bool TLocalWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TTreeWindow::Find(m); }
bool TLocalWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TTreeWindow::FindEnabler(ce);
}

std::string TLocalWindow::NodeLine(int line) { return GetLocalsLine(line); }
std::string TLocalWindow::NodeExpression(int line) { return GetLocalsLine(line | kExpressionOfLine); }
int TLocalWindow::ToggleNode(int line) { return LocalsNodeExpand(true, line); }

void TLocalWindow::CountLines() {
  // The list builder takes both as variables it can change, so they are written back afterwards; a
  // negative top line becomes 0 before the unsigned cast.
  int top = static_cast<int>(OldTopLine), row = OldListCursorRow;
  LineCount = static_cast<std::uint32_t>(BuildLocalsList(top, row));
  OldTopLine = static_cast<std::uint32_t>(std::max(top, 0));
  OldListCursorRow = row;
}

void TLocalWindow::ResetLines(int) {
  // Counting comes first so that the base class resets with the new line count and old position.
  // The argument is ignored and 1 is passed on.
  CountLines();
  TSubWindow::ResetLines(1);
}

void TLocalWindow::CmShowOffset() {
  if (!Core().RequireTargetStopped()) return;
  ListViewOptions.locals ^= kLocalsOffsetColumn;
  // The cursor keeps its place: only the texts change.
  TakeCurrentAsOld();
  ResetLines(0);
}

void TLocalWindow::CeLines(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && LineCount > 0); }
void TLocalWindow::CeShowElement(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped() && LineCount > 0 && CursorNodeOpens());
}
void TLocalWindow::CeShowOffset(win::CommandEnabler& ce) {
  CeLines(ce);
  ce.SetCheck(ListViewOptions.locals & kLocalsOffsetColumn);
}

}  // namespace melotax::ui
