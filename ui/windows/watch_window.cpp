/*
 * Shows the watch list as a tree and runs the commands that add, inspect and cancel watches. Lines
 * come from GetWatchLine through the TTreeWindow hooks, and messages go to this window's table
 * before the base's. Changes go through the command core, after which the cancel commands rebuild
 * the list with ResetLines. The enablers test the same limits as the commands, so a menu item is
 * grey when its command would refuse.
 */
#include "ui/windows/watch_window.h"

#include <cstring>

#include "access/target_memory.h"
#include "debug/watch/watch_lines.h"
#include "debug/watch/watch_list.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/core_call.h"
#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/console/text_screen_window.h"
#include "ui/dialogs/inspect_dialogs.h"

namespace melotax::ui {

namespace {
constexpr int kExpressionOfLine = 0x8000;
constexpr std::size_t kWatchNumberChars = 2;

bool TargetStopped() { return !Core().TargetRunning(); }
std::size_t WatchCount() { return WatchList.size(); }
}  // namespace

const win::ResponseTable<TWatchWindow>& TWatchWindow::Responses() {
  static const auto table =
      win::ResponseTable<TWatchWindow>()
          .OnCommand(CM_INSPECT, &TWatchWindow::CmInspect, &TWatchWindow::CeInspect)
          .OnCommand(CM_WATCH, &TWatchWindow::CmWatch, &TWatchWindow::CeWatch)
          .OnCommand(CM_WATCHELEMENT, &TWatchWindow::CmShowElement, &TWatchWindow::CeShowElement)
          .OnCommand(CM_ADDWATCH, &TWatchWindow::CmAddWatch, &TWatchWindow::CeAddWatch)
          .OnCommand(CM_CANCELWATCH, &TWatchWindow::CmCancelWatch, &TWatchWindow::CeCancelWatch)
          .OnCommand(CM_CANCELALLWATCHES, &TWatchWindow::CmCancelAllWatches, &TWatchWindow::CeCancelAllWatches);
  return table;
}

TWatchWindow::TWatchWindow(win::MdiClient& parent, const std::string& title) : TTreeWindow(parent, title) {
  Kind = kWatchKind;
  ApplySettings(0);
  LineCount = static_cast<std::uint32_t>(BuildWatchList());
}

bool TWatchWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TTreeWindow::Find(m); }
bool TWatchWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TTreeWindow::FindEnabler(ce);
}

std::string TWatchWindow::NodeLine(int line) { return GetWatchLine(line); }
std::string TWatchWindow::NodeExpression(int line) { return GetWatchLine(line | kExpressionOfLine); }
int TWatchWindow::ToggleNode(int line) { return WatchNodeExpand(true, line); }

void TWatchWindow::ResetLines(int) {
  // A running target's memory watches read afresh, not from the cache.
  if (Core().TargetRunning()) InvalidateReadCache();
  // The count has to be fresh before the base's ResetLines runs, since that brings the position
  // back within the list.
  LineCount = static_cast<std::uint32_t>(BuildWatchList());
  if (DelayedActivation && LineCount) {
    // Overrides the remembered position before the base restores it: the cursor row is put at the
    // line count, with the list shown from its top.
    OldListCursorRow = static_cast<std::int32_t>(LineCount);
    OldTopLine = 0;
  }
  TSubWindow::ResetLines(1);
}

bool TWatchWindow::CanInspect() { return WatchCount() > 0; }
// A watch line is already a watch, so only a line inside an opened one can be added, and only
// while the list has room.
bool TWatchWindow::CanWatch() { return !CursorOnWatchLine() && WatchCount() >= 1 && WatchCount() < kMaxWatches; }

void TWatchWindow::CmAddWatch() {
  if (!Core().RequireTargetStopped()) return;
  if (WatchCount() >= kMaxWatches) {
    Beep();
    return;
  }
  // Until the task takes the expression (or the user gives up) the dialog
  // asks again.
  for (;;) {
    const std::string expression = AskInspectOrWatchExpression(*this, false);
    if (expression.empty()) return;
    // Cleared before each attempt, so that a non-zero value after ProcessKey belongs to this
    // expression. Zero ends the loop; an error asks again, and an empty answer gives up.
    ErrorWord = 0;
    const std::size_t n = std::min(expression.size(), kOptionLineSize - 1);
    std::memcpy(OptionLine, expression.data(), n);
    OptionLine[n] = '\0';
    PostCoreKey(CoreAddWatch);
    // The qualified call bypasses any override of ProcessKey and lets the posted key be handled
    // here, before ErrorWord is tested.
    if (ActiveCodeWindow) ActiveCodeWindow->TMainWindow::ProcessKey();
    if (ErrorWord == 0) return;
  }
}

void TWatchWindow::CmCancelWatch() {
  if (!Core().RequireTargetStopped()) return;
  if (!CursorOnWatchLine() || WatchCount() == 0) {
    Beep();
    return;
  }
  // The watch is named by the first two characters of the cursor line as last painted, which is
  // why the cursor must be on a watch line and not on an element.
  RunCoreCall(CursorLineText.substr(0, kWatchNumberChars).c_str(), CoreCallKind::CancelWatch);
  ResetLines(1);
}

void TWatchWindow::CmCancelAllWatches() {
  if (!Core().RequireTargetStopped()) return;
  if (WatchCount() == 0) {
    Beep();
    return;
  }
  // An asterisk in place of a number cancels the whole list in one call.
  RunCoreCall("*", CoreCallKind::CancelWatch);
  ResetLines(1);
}

void TWatchWindow::CeInspect(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && WatchCount() > 0); }
void TWatchWindow::CeWatch(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && CanWatch()); }
void TWatchWindow::CeShowElement(win::CommandEnabler& ce) {
  // Judges the node by the mark in the last painted cursor line, so no tree lookup is needed while
  // a menu is being updated.
  ce.Enable(TargetStopped() && WatchCount() > 0 && CursorNodeOpens());
}
void TWatchWindow::CeAddWatch(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && WatchCount() < kMaxWatches); }
void TWatchWindow::CeCancelWatch(win::CommandEnabler& ce) {
  ce.Enable(TargetStopped() && CursorOnWatchLine() && WatchCount() > 0);
}
void TWatchWindow::CeCancelAllWatches(win::CommandEnabler& ce) { ce.Enable(TargetStopped() && WatchCount() > 0); }

}  // namespace melotax::ui
