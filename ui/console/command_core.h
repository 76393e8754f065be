#pragma once
// What the console windows need from the command task: its text screen with
// the dirty rectangles and caret, the key mailbox, the request record and the
// switch that runs it. The command kernel's hand-off records sit behind this
// (kernel_core.cpp), so the windows can be driven by a stand-in in checks.
#include <cstdint>
#include <string>

#include "kernel/codeview/code_window_services.h"
#include "kernel/screen/text_screen.h"
#include "kernel/task/command_task.h"
#include "kernel/task/gui_caret.h"
#include "kernel/task/handoff.h"

namespace melotax::ui {

// Changed cells of one pane; bottom 0 means clean. Right and bottom exclusive.
struct PaneRect {
  std::uint16_t left = 0, right = 0, top = 0, bottom = 0;
};
enum Pane : int { kCommandPane = 0, kCodePane = 1 };

class CommandCore {
 public:
  virtual ~CommandCore() = default;

  // Creates the task on its own stack; it starts with the first switch.
  virtual void StartTask() = 0;
  // Runs the task until it next yields.
  virtual void SwitchToTask() = 0;
  virtual bool TaskExists() const = 0;
  // True while code runs inside the task (a Windows call made from it that
  // dispatched messages): the task cannot be stepped then.
  virtual bool InTask() const = 0;
  // Ends the task and frees its stack.
  virtual void DestroyTask() = 0;
  virtual std::uint16_t State() const = 0;
  virtual void SetState(std::uint16_t state) = 0;

  // The request the task left: a code (None when there is none) and sixteen parameter words.
  virtual GuiRequestCode RequestCode() const = 0;
  virtual std::uint32_t RequestWord(int index) const = 0;
  virtual void ClearRequest() = 0;
  // Answers of requests that return something (find, twin decision).
  virtual void SetRequestWord(int index, std::uint32_t value) = 0;
  // The history request's edit text: the line the task left in it, the line
  // chosen (at most 1023 bytes), or none at all for Cancel.
  virtual std::string RequestEditText() const = 0;
  virtual void SetRequestEditText(const std::string& text) = 0;
  virtual void DropRequestEditText() = 0;
  // The source-file request: the name of the file at a place of its list.
  virtual std::string RequestSourceFileName(int place) const = 0;

  // The key mailbox, GUI to task; the task clears character and code.
  virtual void SetKeyCharacter(std::uint16_t character) = 0;
  virtual void SetKeyCode(std::uint16_t code) = 0;
  virtual void SetKeyModifiers(std::uint16_t modifiers) = 0;
  virtual void SetKeyScrollPosition(std::uint16_t position) = 0;
  virtual void SetKeyWindowKind(std::uint16_t kind) = 0;
  // A message id left by core code outside the task; keys wait while set.
  virtual std::uint16_t DeferredError() const = 0;
  // Its "System Error" box text (CP932), and clearing it once shown.
  virtual std::string DeferredErrorText() const = 0;
  virtual void ClearDeferredError() = 0;
  // Text of message boxes and clipboard requests (CP932).
  virtual const char* MessageText() const = 0;
  // Typed-ahead text (paste, function-key strings) still being fed.
  virtual bool TypeAheadPending() const = 0;
  // A free-running go waiting at the prompt becomes a requested stop.
  virtual void RequestStop() = 0;
  virtual void ClearHangNotice() = 0;
  virtual void CancelTypeAhead() = 0;

  // The text screen: rows of kScreenColumnsMax cells, kScreenRowBytes per row.
  virtual const std::uint8_t* Screen() const = 0;
  virtual std::uint16_t ScreenRows() const = 0;
  virtual std::uint16_t CodeRows() const = 0;
  virtual PaneRect DirtyRect(int pane) const = 0;
  virtual void MarkPaneClean(int pane) = 0;
  // The task's cursor cell; column kCaretHidden hides the caret.
  virtual std::uint16_t CaretColumn() const = 0;
  virtual std::uint16_t CaretRow() const = 0;
  virtual void SetCaretColumn(std::uint16_t column) = 0;
  // Error boxes and the question whether to end (the kernel's GUI half).
  virtual void PresentErrorBox() = 0;

  // A command (kind 10) or code (11, 12) window changed size in cells.
  virtual void SetPaneSize(int kind, std::uint16_t columns, std::uint16_t rows) = 0;
  // Redraws the panes after a size change (the core's refresh).
  virtual void RefreshPanes(int kind) = 0;
  // Which window the task takes keys for: true for a code window.
  virtual bool KeyFocusIsCode() const = 0;
  virtual void ToggleKeyFocus() = 0;
  // The code view shows source lines (not disassembly).
  virtual bool CodeViewShowsSource() const = 0;
  // The loaded program has line information: the view can switch to source.
  virtual bool HasLineInformation() const = 0;
  // The code view's state, saved for a code window and put back when it
  // takes the pane again; the PC bar taken off the screen before a picture
  // of the pane is kept; the code pane's scroll position (0 to 1000).
  virtual void SaveCodeView(CodeViewStateRecord& record) = 0;
  virtual void RestoreCodeView(CodeViewStateRecord& record) = 0;
  virtual void RemovePcBar() = 0;
  virtual int CodeScrollPosition() = 0;
  // Around a pane scroll asked by a window: whether the pane moved.
  virtual void BeginPaneScroll() = 0;
  virtual bool PaneScrollMoved() = 0;
  // Text of line `line` of the command (kind 10) or code view; false when
  // there is no such line.
  virtual bool ViewLineText(int kind, int line, std::string& text) = 0;
  // Whether the target runs; RequireTargetStopped reports it when it does.
  virtual bool TargetRunning() const = 0;
  virtual bool RequireTargetStopped() = 0;
  // Keys the task takes as typed ahead of the user.
  virtual void TypeAheadKeys(const std::string& keys) = 0;
  // The cell of a click in a code window, for the click core commands.
  virtual void SetClickCell(std::uint16_t column, std::uint16_t row) = 0;
  // A short message on the status line (string id).
  virtual void ShowStatusMessage(std::uint16_t stringId) = 0;
  // The PC as the debugger's register copy holds it.
  virtual std::uint32_t CurrentPc() const = 0;
};

// The program's one command task.
CommandCore& Core();

}  // namespace melotax::ui
