/*
 * Lets two windows share the one code pane that the command task draws. ActiveCodeWindow names the
 * window holding the pane live; the other paints from a snapshot of screen rows and keeps its view
 * in SavedView until MakeActive swaps the two, on focus or around a resize. Commands and clicks
 * that act on the view are passed to the task through Core() as keys, cells and calls. Locks are
 * set on both windows as a pair, and HandsOverTo reads them to choose the window that shows a
 * stop.
 */
#include "ui/console/code_window.h"

#include <algorithm>

#include "debug/watch/watch_list.h"
#include "kernel/codeview/code_view.h"
#include "kernel/input/key_input.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/core_call.h"
#include "resources/resource_ids.h"
#include "symbols/bindings/code_window_symbols.h"
#include "ui/dialogs/inspect_dialogs.h"
#include "ui/framework/text_codec.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {
constexpr char kFlipLabel[] = "[Flip Mode]";
// The task's keys that take the word under the code cursor.
constexpr std::uint16_t kCtrlW = 0x17;
constexpr std::uint16_t kCtrlI = 0x09;
// The stop report's kind of a stop shown by the twin decision.
constexpr std::uint32_t kStopReport = 0x1000;
}  // namespace

const win::ResponseTable<TCODEWindow>& TCODEWindow::Responses() {
  static const auto table = win::ResponseTable<TCODEWindow>()
                                .On(WM_SETFOCUS, &TCODEWindow::EvSetFocusMessage)
                                .On(WM_LBUTTONDOWN, &TCODEWindow::EvLButtonDown)
                                .On(WM_LBUTTONUP, &TCODEWindow::EvLButtonUp)
                                .On(WM_LBUTTONDBLCLK, &TCODEWindow::EvLButtonDblClk)
                                .On(WM_RBUTTONDOWN, &TCODEWindow::EvRButtonDown)
                                .On(WM_RBUTTONDBLCLK, &TCODEWindow::EvRButtonDblClk)
                                .OnCommand(CM_SOURCEASM, &TCODEWindow::CmToggleView, &TCODEWindow::CeToggleView)
                                .OnCommand(CM_MODULE, &TCODEWindow::CmModule, &TCODEWindow::CeToggleView)
                                .OnCommand(CM_FILETOP, &TCODEWindow::CmFileTop, &TCODEWindow::CeSourceView)
                                .OnCommand(CM_FILEBOTTOM, &TCODEWindow::CmFileBottom, &TCODEWindow::CeSourceView)
                                .OnCommand(CM_PCPOSITION, &TCODEWindow::CmPcPosition, &TCODEWindow::CePcPosition)
                                .OnCommand(CM_FILELOCK, &TCODEWindow::CmFileLock, &TCODEWindow::CeFileLock)
                                .OnCommand(CM_FUNCTIONLOCK, &TCODEWindow::CmFunctionLock, &TCODEWindow::CeFunctionLock)
                                .OnCommand(CM_FLIP, &TCODEWindow::CmFlip, &TCODEWindow::CeFlip)
                                .OnCommand(CM_WATCH, &TCODEWindow::CmWatch, &TCODEWindow::CeWatch)
                                .OnCommand(CM_INSPECT, &TCODEWindow::CmInspect, &TCODEWindow::CeInspect);
  return table;
}

TCODEWindow::TCODEWindow(win::MdiClient& parent, const std::string& title, std::uint16_t kind)
    : TMainWindow(parent, title, kind), baseTitle_(title) {}

// This class's table is asked first and TMainWindow gets what it leaves. Handlers that still need
// the base behaviour, such as those for focus and mouse buttons, call TMainWindow::Find
// themselves.
bool TCODEWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TMainWindow::Find(m); }
bool TCODEWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TMainWindow::FindEnabler(ce);
}

TCODEWindow* TCODEWindow::Twin() const {
  auto* twin = static_cast<TCODEWindow*>(WindowTable[Kind == kCodeKind ? kCode1Kind : kCodeKind]);
  // A twin without a window handle counts as absent, so callers may retitle or raise the result
  // without another test.
  return twin && twin != this && twin->Handle() ? twin : nullptr;
}

// --- the live pane and the picture ----------------------------------------

void TCODEWindow::MakeActive() {
  auto* previous = static_cast<TCODEWindow*>(ActiveCodeWindow);
  if (previous == this) return;
  CommandCore& core = Core();
  if (previous) {
    // The outgoing view has to be saved first, because restoring this window's view below replaces
    // the state held by the core.
    core.SaveCodeView(previous->SavedView);
    // A minimised window takes no new picture and keeps the one it had.
    if (!previous->IsIconic()) {
      core.RemovePcBar();
      previous->TakeSnapshot();
    }
  }
  ActiveCodeWindow = this;
  // The core must know this window's size and kind before the view is restored and redrawn, or the
  // pane would be laid out for the other window.
  core.SetPaneSize(Kind, Columns, Rows);
  core.SetKeyWindowKind(Kind);
  // Nothing is saved for a window that has not yet given up the pane or whose view was forgotten;
  // it carries on with the view the core holds.
  if (SavedView.saved) core.RestoreCodeView(SavedView);
  core.RefreshPanes(Kind);
  // A twin taking a stop leaves the other with its picture as it stands.
  if (previous && core.RequestCode() != GuiRequestCode::ActivateTwinCode) previous->InvalidateAll();
  InvalidateAll();
  SetScrollPos(Handle(), SB_VERT, core.CodeScrollPosition(), TRUE);
}

void TCODEWindow::TakeSnapshot() {
  const CommandCore& core = Core();
  // Screen row 0 is left out, and the count is limited by both the window and the pane: with Rows
  // 20 and CodeRows() 18, the 16 rows 1 to 16 are copied. The max keeps a very small pane from
  // giving a negative count.
  snapshotRows_ = std::max(0, std::min<int>(Rows, core.CodeRows() - 2));
  snapshot_.assign(core.Screen() + kScreenRowBytes, core.Screen() + (1 + snapshotRows_) * kScreenRowBytes);
}

void TCODEWindow::ForgetView() {
  SavedView.saved = false;
  snapshot_.clear();
  snapshotRows_ = 0;
}

const std::uint8_t* TCODEWindow::ShownRow(int screenRow) const {
  if (Live()) return TMainWindow::ShownRow(screenRow);
  // The picture starts at screen row 1, so row 3 lies 2 * kScreenRowBytes into it. Rows outside
  // the picture have no data, and null says so.
  if (screenRow < 1 || screenRow > snapshotRows_) return nullptr;
  return snapshot_.data() + (screenRow - 1) * kScreenRowBytes;
}

int TCODEWindow::FirstShownRow() const { return 1; }
int TCODEWindow::EndShownRow() const { return Live() ? TMainWindow::EndShownRow() : 1 + snapshotRows_; }

void TCODEWindow::EvSize(win::Message& m) {
  const bool minimised = m.wParam == SIZE_MINIMIZED;
  auto* previous = static_cast<TCODEWindow*>(ActiveCodeWindow);
  // Resizing the window that is not live needs the pane for a while; minimising it does not, as
  // there is nothing to draw.
  const bool borrowed = !minimised && previous && previous != this;
  CommandCore& core = Core();
  if (!previous && Kind != kCodeKind) {
    // Before either code window holds the pane the first one takes it; the
    // second only notes its size.
    SizeCells(m);
    InvalidateAll();
    return;
  }
  if (borrowed) {
    // This window's view is drawn for its new size in the pane for a moment.
    core.SaveCodeView(previous->SavedView);
    // Assigned directly instead of through MakeActive, which would also take a picture of the
    // previous window. That is not needed, since the previous window gets the pane back at the end
    // of this call.
    ActiveCodeWindow = this;
    if (SavedView.saved) core.RestoreCodeView(SavedView);
  } else if (!previous) {
    ActiveCodeWindow = this;
  }
  TMainWindow::EvSize(m);
  // The picture is taken as the pane was just drawn, and the pane goes back.
  if (borrowed) previous->MakeActive();
  // Only the live window brings its twin forward when minimised; a minimised window that was not
  // live leaves the order of the windows alone.
  if (minimised && Live())
    if (TCODEWindow* twin = Twin(); twin && !twin->IsIconic()) twin->BringToTop();
}

void TCODEWindow::ProcessKey() {
  TMainWindow::ProcessKey();
  // The base step may have started closing the windows or ending the program, and no window is to
  // be activated after that.
  if (WindowsClosing || ExitFlag) return;
  if (!Core().KeyFocusIsCode() && ActiveKind != kCommandKind) ActivateWindowKind(kCommandKind);
}

void TCODEWindow::EvSetFocusMessage(win::Message& m) {
  // The pane does not change hands while bit 0x8000 of the deferred error is set, but the base
  // class still gets its focus message.
  if (!(Core().DeferredError() & 0x8000)) MakeActive();
  TMainWindow::Find(m);
}

// --- mouse -----------------------------------------------------------------

bool TCODEWindow::ShiftRun(int runKey, WPARAM keys) {
  // True means a run key was posted and the caller must not pass the click on, so it cannot start
  // a selection as well. A selection under way, no Shift key, or an active window that is not a
  // code window gives false, and nothing is posted.
  const bool codeActive = ActiveKind == kCodeKind || ActiveKind == kCode1Kind;
  if (SelectionWindow || !(keys & MK_SHIFT) || !codeActive) return false;
  PostCoreKey(static_cast<std::uint16_t>(runKey));
  return true;
}

void TCODEWindow::EvLButtonDown(win::Message& m) {
  if (!ShiftRun(RunKeyTrace, m.wParam)) TMainWindow::Find(m);
}

void TCODEWindow::EvLButtonUp(win::Message& m) {
  // A click that started no selection moves the code cursor (or toggles the
  // line's breakpoint); the task decides by the cell.
  if ((SelectState & ~kSelectPageCopy) == kSelectArmed) {
    // Pixels become a cell of the text screen; the row gains 1 because the window's first line is
    // screen row 1. With cells of 8 by 16, a click at (20, 35) is column 2, row 3. The cell is
    // also remembered for EvLButtonDblClk to compare.
    clickColumn_ = static_cast<std::uint16_t>(static_cast<short>(LOWORD(m.lParam)) / CellWidth());
    clickRow_ = static_cast<std::uint16_t>(static_cast<short>(HIWORD(m.lParam)) / CellHeight() + 1);
    Core().SetClickCell(clickColumn_, clickRow_);
    SendCoreCommand(CoreClick);
  }
  TMainWindow::Find(m);
}

void TCODEWindow::EvLButtonDblClk(win::Message& m) {
  if (ShiftRun(RunKeyTrace, m.wParam)) return;
  const auto column = static_cast<std::uint16_t>(static_cast<short>(LOWORD(m.lParam)) / CellWidth());
  const auto row = static_cast<std::uint16_t>(static_cast<short>(HIWORD(m.lParam)) / CellHeight() + 1);
  // When the cell matches, the first click of the pair has already been sent for it, and sending
  // it again could toggle a breakpoint back. The starting value 0xFFFF matches no ordinary cell,
  // so a double click with no earlier click goes through both steps.
  if (column != clickColumn_ || row != clickRow_) {
    // The cursor goes to the cell first, as a click would take it.
    SelectState = kSelectIdle;
    win::Message down{m.window, WM_LBUTTONDOWN, m.wParam, m.lParam};
    win::Message up{m.window, WM_LBUTTONUP, m.wParam, m.lParam};
    Find(down);
    Find(up);
  }
  Core().SetClickCell(column, row);
  SendCoreCommand(CoreDoubleClick);
  // The button release that ends a double click still arrives at EvLButtonUp; with the state idle
  // it is not taken for another click.
  SelectState = kSelectIdle;
}

void TCODEWindow::EvRButtonDown(win::Message& m) {
  if (!ShiftRun(RunKeyStep, m.wParam)) TMainWindow::Find(m);
}

void TCODEWindow::EvRButtonDblClk(win::Message& m) { ShiftRun(RunKeyStep, m.wParam); }

// The target stands and the task waits: the code commands may go.
bool TCODEWindow::Ready() const { return !Core().TargetRunning() && !(Core().State() & 8); }

// --- view and position -----------------------------------------------------

void TCODEWindow::CmToggleView() {
  if (!Core().RequireTargetStopped()) return;
  PostCoreKey(Core().CodeViewShowsSource() ? CoreDisassemblyView : CoreSourceView);
}

// The task's source-file picker asks for the file in the source-file dialog.
void TCODEWindow::CmModule() { PostCoreKey(CorePickSourceFile); }

void TCODEWindow::CeToggleView(win::CommandEnabler& ce) { ce.Enable(Ready() && Core().HasLineInformation()); }

void TCODEWindow::CmFileTop() {
  // The code and the window kind must both be in the mailbox before ProcessKey runs the task,
  // which takes its key from there.
  Core().SetKeyCode(CoreToTop);
  Core().SetKeyWindowKind(Kind);
  ProcessKey();
}

void TCODEWindow::CmFileBottom() {
  Core().SetKeyCode(CoreToBottom);
  Core().SetKeyWindowKind(Kind);
  ProcessKey();
}

void TCODEWindow::CeSourceView(win::CommandEnabler& ce) {
  // Unlike Ready(), this does not ask whether the target runs, so the jumps to top and bottom stay
  // available during a run.
  ce.Enable(!(Core().State() & 8) && Core().CodeViewShowsSource());
}

void TCODEWindow::CmPcPosition() {
  if (!Core().RequireTargetStopped()) return;
  RunCoreCall("", CoreCallKind::ShowPc);
  // Read after the call, because showing the PC can move the view and with it the scroll position.
  SetScrollPos(Handle(), SB_VERT, GetCodeScrollPosition(), TRUE);
  InvalidateAll();
}

void TCODEWindow::CePcPosition(win::CommandEnabler& ce) { ce.Enable(Ready()); }

// --- locks -----------------------------------------------------------------

void TCODEWindow::SetLock(std::uint16_t mode) {
  TCODEWindow* twin = Twin();
  if (!twin) return;
  // The mask drops the kLockTwin bit, so a lock is recognised from either window of the pair.
  if ((LockMode & kLockKind) == mode) {
    // The command of the lock in force turns it off in both windows.
    Unlock();
    twin->Unlock();
    return;
  }
  if (mode == kLockFlip) {
    LockMode = twin->LockMode = kLockFlip;
    LockLabel = twin->LockLabel = kFlipLabel;
  } else {
    CodeRange range;
    // Nothing has been changed up to here, so when no file or function is found at the PC, an
    // earlier lock stays in force in both windows.
    if (!GetCodeRangeAtPc(mode == kLockFile ? SourceFileAtPc : FunctionAtPc, range)) return;
    std::string name = range.name;
    // One leading underscore is dropped for display: _main is shown as [main()], __start as
    // [_start()].
    if (mode == kLockFunction && !name.empty() && name.front() == '_') name.erase(0, 1);
    LockLabel = twin->LockLabel = mode == kLockFile ? "[" + name + "]" : "[" + name + "()]";
    LockStart = twin->LockStart = range.start;
    LockLength = twin->LockLength = range.length;
    LockMode = mode;
    // Both windows hold the same range and differ only in this bit: a function lock is 0x0002 here
    // and 0x8002 in the twin. HandsOverTo depends on the difference to tell inside from outside.
    twin->LockMode = static_cast<std::uint16_t>(mode | kLockTwin);
  }
  UpdateTitle();
  twin->UpdateTitle();
}

void TCODEWindow::CeLock(win::CommandEnabler& ce, std::uint16_t mode, int rangeKind) {
  TCODEWindow* twin = Twin();
  ce.SetCheck((LockMode & kLockKind) == mode);
  CodeRange range;
  // The twin bit disables the command in the second window of a pair, so a file or function lock
  // is changed from the window that set it, though both show the check mark. The range is fetched
  // only to learn whether there is one at the PC.
  ce.Enable(twin && !twin->IsIconic() && !(LockMode & kLockTwin) && Ready() && GetCodeRangeAtPc(rangeKind, range) != 0);
}

void TCODEWindow::CeFileLock(win::CommandEnabler& ce) { CeLock(ce, kLockFile, SourceFileAtPc); }
void TCODEWindow::CeFunctionLock(win::CommandEnabler& ce) { CeLock(ce, kLockFunction, FunctionAtPc); }

void TCODEWindow::CeFlip(win::CommandEnabler& ce) {
  TCODEWindow* twin = Twin();
  const bool shown = twin && !twin->IsIconic();
  ce.Enable(shown);
  // A flip lock is stored without the twin bit in both windows, so the whole word can be compared.
  ce.SetCheck(shown && LockMode == kLockFlip);
}

void TCODEWindow::Unlock() {
  if (LockMode == kLockNone) return;
  LockMode = kLockNone;
  LockLabel.clear();
  UpdateTitle();
}

void TCODEWindow::UpdateTitle() {
  // CodeTitle is used up here: it moves into baseTitle_ and is emptied, so later calls that only
  // change the lock label build on the title already taken.
  if (!CodeTitle.empty()) {
    baseTitle_ = CodeTitle;
    CodeTitle.clear();
  }
  const std::uint16_t lock = LockMode & kLockKind;
  std::string title = baseTitle_;
  if (lock >= kLockFile && lock <= kLockFlip) title += LockLabel;
  SetWindowTextW(Handle(), win::Widen(title).c_str());
}

// --- watch and inspect ------------------------------------------------------

void TCODEWindow::WatchOrInspect(bool inspect) {
  CommandCore& core = Core();
  // The key's own refusal is not sounded: the dialog answers it.
  core.SetKeyCharacter(inspect ? kCtrlI : kCtrlW);
  // With no key code, the control character alone tells the task which command is meant.
  core.SetKeyCode(0);
  core.SetKeyModifiers(ModCtrl);
  core.SetKeyWindowKind(Kind);
  NoBeepOnce = 1;
  ProcessKey();
  // Taken by the key's refusal or not, it must not silence a later beep.
  NoBeepOnce = 0;
  // A nonzero ErrorWord after ProcessKey means the expression was not taken. It is cleared before
  // each question so that only the next attempt can set it again; the loop ends when an attempt
  // leaves it zero or the user gives an empty expression.
  while (ErrorWord != 0) {
    ErrorWord = 0;
    const std::string expression = AskInspectOrWatchExpression(*this, inspect);
    if (expression.empty()) return;
    if (inspect) {
      // The inspect window opens under the code cursor, where the key's own
      // inspect puts it.
      SetInputLine(expression.c_str(), false);
      // The cursor's cell becomes pixels, then coordinates of the MDI client: with cells of 8 by
      // 16, column 10 and row 5 give (80, 80) before mapping. Both request words must be filled
      // before the task runs CoreEvaluate in ProcessKey.
      POINT at{CodeCursor.screenColumn * CellWidth(), CodeCursor.screenRow * CellHeight()};
      MapWindowPoints(Handle(), Client().Handle(), &at, 1);
      core.SetRequestWord(0, static_cast<std::uint32_t>(at.x));
      core.SetRequestWord(1, static_cast<std::uint32_t>(at.y));
      PostCoreKey(CoreEvaluate);
    } else {
      SetOptionLine(expression);
      PostCoreKey(CoreAddWatch);
    }
    ProcessKey();
  }
}

void TCODEWindow::CeWatch(win::CommandEnabler& ce) {
  ce.Enable(Ready() && Core().CodeViewShowsSource() && WatchList.size() < kMaxWatches);
}

void TCODEWindow::CeInspect(win::CommandEnabler& ce) { ce.Enable(Ready() && Core().CodeViewShowsSource()); }

bool TCODEWindow::HandsOverTo(bool otherFile, std::uint32_t stopParam, std::uint32_t pc) const {
  const TCODEWindow* twin = Twin();
  if (!twin || twin->IsIconic()) return false;
  // A minimised live window cannot show the stop, so an open twin gets it whatever the lock says.
  if (IsIconic()) return true;
  switch (LockMode & kLockKind) {
    case kLockNone:
      return false;
    case kLockFlip:
      // In flip mode this window keeps a stop report, and a stop of kind 0 that stays in the same
      // source file; other stops go to the twin.
      return !(stopParam == kStopReport || (!otherFile && stopParam == 0));
    default: {
      // One unsigned comparison checks both ends of the range. With start 0x1000 and length 0x20,
      // pc 0x1010 gives 0x10 and is inside, while pc 0xFFC wraps to 0xFFFFFFFC and is outside.
      const bool inside = pc - LockStart < LockLength;
      // The window that set the lock hands over stops outside the range; its twin, marked by
      // kLockTwin, hands over those inside.
      return inside == ((LockMode & kLockTwin) != 0);
    }
  }
}

}  // namespace melotax::ui
