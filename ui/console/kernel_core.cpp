// The command kernel behind the console windows' interface: its hand-off
// records, text screen and coroutine.
#include <cstring>

#include "kernel/cmd_task_main.h"
#include "kernel/command_task.h"
#include "kernel/error_report.h"
#include "kernel/error_trap.h"
#include "kernel/handoff.h"
#include "kernel/polling.h"
#include "kernel/subsystem_hooks.h"
#include "kernel/text_screen.h"
#include "ui/console/command_core.h"

namespace melotax::ui {

namespace {

class KernelCore : public CommandCore {
 public:
  void StartTask() override { CreateCmdTask(CmdTaskMain); }
  void SwitchToTask() override {
    if (CmdTaskExists() && !InCmdTask) SwitchToCmdTask();
  }
  bool TaskExists() const override { return CmdTaskExists(); }
  bool InTask() const override { return InCmdTask != 0; }
  void DestroyTask() override { DestroyCmdTask(); }
  std::uint16_t State() const override { return CoreState; }
  void SetState(std::uint16_t state) override { CoreState = state; }

  std::uint16_t RequestCode() const override { return static_cast<std::uint16_t>(GuiRequest.code); }
  std::uint32_t RequestWord(int index) const override { return GuiRequest.params.w[static_cast<size_t>(index)]; }
  void ClearRequest() override { GuiRequest.code = GuiRequestCode::None; }
  void SetRequestWord(int index, std::uint32_t value) override { GuiRequest.params.w[static_cast<size_t>(index)] = value; }

  void SetKeyCharacter(std::uint16_t character) override { KeyEvent.character = character; }
  void SetKeyCode(std::uint16_t code) override { KeyEvent.keyCode = code; }
  void SetKeyModifiers(std::uint16_t modifiers) override { KeyEvent.modifiers = modifiers; }
  void SetKeyScrollPosition(std::uint16_t position) override { KeyEvent.scrollPosition = position; }
  void SetKeyWindowKind(std::uint16_t kind) override { KeyEvent.windowKind = kind; }
  std::uint16_t DeferredError() const override { return KeyEvent.deferredError; }
  std::string DeferredErrorText() const override { return melotax::DeferredErrorText(KeyEvent.deferredError); }
  void ClearDeferredError() override { KeyEvent.deferredError = 0; }
  const char* MessageText() const override { return melotax::MessageText; }
  // The kernel feeds typed-ahead text through its key reader; dropping it is
  // all the windows ask for.
  bool TypeAheadPending() const override { return false; }
  void CancelTypeAhead() override { Hooks.DropTypeAhead(); }
  void RequestStop() override {
    if (StopRequestCode == StopFreeRunWaiting) StopRequestCode = StopRequested;
  }
  void ClearHangNotice() override { HangNotice = 0; }

  const std::uint8_t* Screen() const override { return TextScreen.data(); }
  std::uint16_t ScreenRows() const override { return melotax::ScreenRows; }
  std::uint16_t CodeRows() const override { return melotax::CodeRows; }
  PaneRect DirtyRect(int pane) const override {
    const auto& d = DirtyRects[static_cast<size_t>(pane)];
    return {d.left, d.right, d.top, d.bottom};
  }
  void MarkPaneClean(int pane) override { DirtyRects[static_cast<size_t>(pane)].bottom = 0; }
  // The console window's cursor stands for the caret cell.
  std::uint16_t CaretColumn() const override { return ConsoleCursor().cursorColumn; }
  std::uint16_t CaretRow() const override { return ConsoleCursor().cursorRow; }
  void SetCaretColumn(std::uint16_t column) override {
    if (CurrentScreenWindow == ScreenConsole)
      CursorColumn = column;
    else
      ScreenWindowContexts[ScreenConsole].cursorColumn = column;
  }
  void PresentErrorBox() override { melotax::PresentErrorBox(); }

  void SetPaneSize(int kind, std::uint16_t columns, std::uint16_t rows) override {
    if (kind == 10)
      CmdRows = rows;
    else
      melotax::CodeRows = static_cast<std::uint16_t>(rows + 2);
    PaneCells = {columns, rows};
    SetScreenSplit(kind);
  }
  void RefreshPanes(int) override {}
  bool KeyFocusIsCode() const override { return CodeWindowFocus != 0; }
  void ToggleKeyFocus() override { CodeWindowFocus = CodeWindowFocus ? 0 : 1; }
  bool CodeViewShowsSource() const override { return CodeViewMode == 2; }
  void BeginPaneScroll() override {}
  bool PaneScrollMoved() override { return false; }
  bool ViewLineText(int, int, std::string&) override { return false; }
  bool TargetRunning() const override { return TargetRunState != 0; }
  bool RequireTargetStopped() override { return melotax::RequireTargetStopped() != 0; }
  void TypeAheadKeys(const std::string&) override {}
  void SetClickCell(std::uint16_t column, std::uint16_t row) override { ClickCell = {column, row}; }
  void ShowStatusMessage(std::uint16_t stringId) override {
    SetError(static_cast<std::uint16_t>(stringId - 720), ErrorKind::Hint);
  }

 private:
  static ScreenWindowContext ConsoleCursor() {
    if (CurrentScreenWindow == ScreenConsole) return {CursorColumn, CursorRow, WindowTop, WindowBottom};
    return ScreenWindowContexts[ScreenConsole];
  }
};

}  // namespace

CommandCore& Core() {
  static KernelCore core;
  return core;
}

}  // namespace melotax::ui
