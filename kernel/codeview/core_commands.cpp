/*
 * Serves the codes that a window posts as if they were keys. Scroll codes take a path of their
 * own, which borrows the focus and cursor row of the sending window for the length of the scroll;
 * other codes are looked up in a table of handlers that can be extended or replaced at run time.
 * The code being served is kept in a static while this goes on, and the key mailbox is emptied at
 * the end, whether or not a handler was found.
 */
#include "kernel/codeview/core_commands.h"

#include <algorithm>
#include <vector>

#include "kernel/codeview/backtrace_frame.h"
#include "kernel/codeview/code_clicks.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/input/key_actions.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/window_kinds.h"

namespace melotax {

namespace {

std::uint16_t codeBeingServed = 0;

struct CoreCommandEntry {
  std::uint16_t code;
  CoreCommandHandler handler;
};

// The inspect window's row echoed on the command line's row: that row (and
// its ring line) gives way to the text, and a fresh prompt follows.
void EchoOptionLine() {
  ScrollbackRing.write = ScrollbackRing.lineStart;
  ClearToEndOfRow(0, CursorRow);
  SetScreenCursor(0, CursorRow);
  ConsolePuts(OptionLine);
  ConsolePutc('\n');
  ConsolePutc(PromptChar);
}

// One action switches between the two views, so each view command runs it only when StepMode shows
// that the other view is current. Asking for the view already shown does nothing.
void SwitchViewWhen(bool switchable) {
  if (switchable) RunKeyAction(ActionSwitchCodeView);
}

std::vector<CoreCommandEntry>& Handlers() {
  // Built on first use, so a handler can be registered during static initialization without
  // depending on the order of the source files.
  static std::vector<CoreCommandEntry> handlers = {
      {CoreResendScrollPos, [] { HandleScrollCommand(CoreResendScrollPos); }},
      {CoreClick, ClickAtCell},
      {CoreDoubleClick, DoubleClickAtCell},
      {CoreEchoText, EchoOptionLine},
      {CoreSourceView, [] { SwitchViewWhen(StepMode == 0); }},
      {CoreDisassemblyView, [] { SwitchViewWhen(StepMode != 0); }},
      {CorePickSourceFile, [] { RunKeyAction(ActionChooseSourceFile); }},
      {CoreSelectionEnd,
       [] {
         if (CodeWindowFocus) ShowCurrentLineBar();
       }},
      {CoreSelectionStart,
       [] {
         if (CodeWindowFocus) HideCurrentLineBar();
       }},
      {CoreShowSourcePosition, [] { ShowBacktraceFrame(ExprText); }},
  };
  return handlers;
}

// The scroll bar's codes move the pane of the window that sent them; the
// current-line bar is off meanwhile, and the GUI repaints before and after.
void ScrollSendersPane(std::uint16_t code) {
  HideCurrentLineBar();
  const std::uint16_t cursorRow = CodeCursor.screenRow;
  const std::uint16_t focus = CodeWindowFocus;
  // The scroll has to act on the window that sent the code, which need not have the focus. Focus
  // and cursor row were saved above and are put back below.
  CodeWindowFocus = KeyEvent.windowKind >= kCodeKind ? 1 : 0;
  YieldToGui();
  // A line step starts from the pane's edge in the direction of travel, wherever the user's cursor
  // is.
  if (code == CoreLineDown) CodeCursor.screenRow = static_cast<std::uint16_t>(std::max(CodePaneBottom() - 1, 0));
  if (code == CoreLineUp) CodeCursor.screenRow = static_cast<std::uint16_t>(CodePaneTop());
  HandleScrollCommand(code);
  // ShowCurrentLineBar does nothing while a key code is waiting, so the bar could not come back
  // below without this.
  KeyEvent.keyCode = 0;
  YieldToGui();
  // A bar the scroll drew on the borrowed row and focus goes with them.
  HideCurrentLineBar();
  CodeCursor.screenRow = cursorRow;
  CodeWindowFocus = focus;
  ShowCurrentLineBar();
}

}  // namespace

void HandleCoreCommand(std::uint16_t code) {
  codeBeingServed = code;
  if (code >= CorePageDown && code <= CoreThumbTrack) {
    ScrollSendersPane(code);
  } else if (const CoreCommandHandler handler = CoreCommandHandlerFor(code)) {
    // The handler is a copy of the table's entry, so it may replace itself or add others through
    // SetCoreCommandHandler while it runs.
    handler();
  }
  codeBeingServed = 0;
  KeyEvent.keyCode = 0;
}

std::uint16_t CoreCommandBeingServed() { return codeBeingServed; }

void SetCoreCommandHandler(std::uint16_t code, CoreCommandHandler handler) {
  std::vector<CoreCommandEntry>& handlers = Handlers();
  const auto entry =
      std::find_if(handlers.begin(), handlers.end(), [code](const CoreCommandEntry& e) { return e.code == code; });
  if (entry != handlers.end())
    entry->handler = std::move(handler);
  else
    handlers.push_back({code, std::move(handler)});
}

CoreCommandHandler CoreCommandHandlerFor(std::uint16_t code) {
  for (const CoreCommandEntry& entry : Handlers())
    if (entry.code == code) return entry.handler;
  return {};
}

}  // namespace melotax
