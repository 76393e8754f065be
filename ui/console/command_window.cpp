/*
 * Handles the paste command through a response table of its own and leaves everything else to the
 * base window. Pasted text becomes type-ahead, and a key step runs at once to start on it; after a
 * step the code window may come to the front.
 */
#include "ui/console/command_window.h"

#include "kernel/services/error_report.h"
#include "resources/resource_ids.h"
#include "ui/framework/clipboard.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

const win::ResponseTable<TCMDWindow>& TCMDWindow::Responses() {
  static const auto table =
      win::ResponseTable<TCMDWindow>().OnCommand(CM_PASTE, &TCMDWindow::CmPaste, &TCMDWindow::CePaste);
  return table;
}

TCMDWindow::TCMDWindow(win::MdiClient& parent, const std::string& title) : TMainWindow(parent, title, kCommandKind) {}

bool TCMDWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TMainWindow::Find(m); }
bool TCMDWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TMainWindow::FindEnabler(ce);
}

void TCMDWindow::ProcessKey() {
  TMainWindow::ProcessKey();
  // The step itself can begin the shutdown, so this is checked after it.
  if (WindowsClosing || ExitFlag) return;
  if (Core().KeyFocusIsCode() && ActiveCodeWindow && ActiveKind != ActiveCodeWindow->Kind)
    ActivateWindowKind(ActiveCodeWindow->Kind);
}

// The clipboard's text goes to the task as if typed.
void TCMDWindow::CmPaste() {
  const std::string text = win::TextOnClipboard(Handle());
  if (text.empty()) return;
  Core().TypeAheadKeys(text);
  ProcessKey();
}

// Bit 8 of the state is the task's busy bit, so paste stays disabled while a command runs.
void TCMDWindow::CePaste(win::CommandEnabler& ce) { ce.Enable(win::ClipboardHasText() && !(Core().State() & 8)); }

}  // namespace melotax::ui
