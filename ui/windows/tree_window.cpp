/*
 * Turns the lines of a derived window's value tree into list lines and sends the cursor line's
 * expression to the command task. GetLine asks NodeLine for the text and remembers the one under
 * the cursor, which the mark test and derived windows read later. Inspect and watch fill shared
 * buffers first and post a key afterwards, and both need a stopped target.
 */
#include "ui/windows/tree_window.h"

#include <cstring>

#include "kernel/input/key_input.h"
#include "kernel/services/shared_buffers.h"
#include "ui/console/command_core.h"
#include "ui/windows/inspect_window.h"

namespace melotax::ui {

const win::ResponseTable<TTreeWindow>& TTreeWindow::Responses() {
  static const auto table = win::ResponseTable<TTreeWindow>().On(WM_CHAR, &TTreeWindow::EvCharMessage);
  return table;
}

bool TTreeWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TSubWindow::Find(m); }

std::uint16_t TTreeWindow::GetLine(int row, int line, std::string& text) {
  if (TSubWindow::GetLine(row, line, text)) return kLineNormal;
  text = NodeLine(line);
  if (!IsCursorRow(row)) return kLineNormal;
  CursorLineText = text;
  return kLineCursor;
}

bool TTreeWindow::CursorNodeOpens() const {
  // With a MarkColumn of 2, "1 +list" finds '+' at index 2. Text that is empty or blank from there
  // on gives npos and counts as not opening.
  const std::size_t mark = CursorLineText.find_first_not_of(' ', MarkColumn());
  return mark != std::string::npos && (CursorLineText[mark] == '+' || CursorLineText[mark] == '-');
}

void TTreeWindow::EvLButtonDblClk(WPARAM keys, POINT point) {
  if (!Core().RequireTargetStopped()) return;
  TSubWindow::EvLButtonDblClk(keys, point);
  // A toggle changes how many lines the tree has, so the list is counted and positioned again, but
  // only if something opened or closed.
  if (ToggleNode(static_cast<int>(CursorLine()))) ResetLines(1);
}

void TTreeWindow::EvCharMessage(win::Message& m) {
  if (Dragging()) return;
  if (m.wParam == kInspectKey)
    InspectCursorLine();
  else if (m.wParam == kWatchKey)
    WatchCursorLine();
  else
    TSubWindow::EvChar(m);
}

void TTreeWindow::InspectCursorLine() {
  if (!Core().RequireTargetStopped()) return;
  if (!CanInspect()) {
    Beep();
    return;
  }
  // The task evaluates the expression and opens an inspect window below the
  // cursor line.
  const std::string expression = NodeExpression(static_cast<int>(CursorLine()));
  SetInputLine(expression.c_str(), false);
  const POINT at = InspectPointBelow(*this, ListCursorRow);
  // The expression and the window position must be in place before the key is posted, because the
  // task reads them from there.
  Core().SetRequestWord(0, static_cast<std::uint32_t>(at.x));
  Core().SetRequestWord(1, static_cast<std::uint32_t>(at.y));
  PostCoreKey(CoreEvaluate);
}

void TTreeWindow::WatchCursorLine() {
  if (!Core().RequireTargetStopped()) return;
  if (!CanWatch()) {
    Beep();
    return;
  }
  const std::string expression = NodeExpression(static_cast<int>(CursorLine()));
  const std::size_t n = std::min(expression.size(), kOptionLineSize - 1);
  std::memcpy(OptionLine, expression.data(), n);
  OptionLine[n] = '\0';
  PostCoreKey(CoreAddWatch);
}

}  // namespace melotax::ui
