// The command kernel behind the console windows' interface: its hand-off
// records, text screen and coroutine.
#include <cstring>

#include "debug/registers/register_commands.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_window_services.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/command_task.h"
#include "kernel/task/core_call.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/gui_caret.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"
#include "kernel/task/window_kinds.h"
#include "symbols/bindings/code_window_symbols.h"
#include "ui/console/command_core.h"
#include "ui/frame/frame_state.h"

namespace melotax::ui {

namespace {

// Gives the windows access to the kernel's globals: a setter writes straight into the record the
// task reads, with no queue between them. The one piece of state kept here is the scroll flag.
class KernelCore : public CommandCore {
 public:
  void StartTask() override {
    // What the line editor and key reader ask of the window side.
    KeyHooks.WindowsCreated = [] { return WindowsCreated != 0; };
    // The hook captures this object, so the object must live as long as the hook can be called. It
    // only ever raises the flag; BeginPaneScroll lowers it.
    KeyHooks.PaneScrolled.Add("kernel core", [this] { paneScrolled_ = true; });
    // Created last, so that the hooks are in place before the task can run.
    CreateCmdTask(CmdTaskMain);
  }
  void SwitchToTask() override {
    // Does nothing without a task, or when already running inside it: the coroutine must not be
    // switched to from itself.
    if (CmdTaskExists() && !InCmdTask) SwitchToCmdTask();
  }
  bool TaskExists() const override { return CmdTaskExists(); }
  bool InTask() const override { return InCmdTask != 0; }
  void DestroyTask() override { DestroyCmdTask(); }
  std::uint16_t State() const override { return CoreState; }
  void SetState(std::uint16_t state) override { CoreState = state; }

  GuiRequestCode RequestCode() const override { return GuiRequest.code; }
  std::uint32_t RequestWord(int index) const override { return GuiRequest.params.w[static_cast<size_t>(index)]; }
  // Only the code is reset. The parameters stay readable, so a handler may clear the request first
  // and still use its words.
  void ClearRequest() override { GuiRequest.code = GuiRequestCode::None; }
  // This is also the way an answer goes back to the task: the code takeover question gets its 0 or
  // 1 in word 3.
  void SetRequestWord(int index, std::uint32_t value) override {
    GuiRequest.params.w[static_cast<size_t>(index)] = value;
  }

  std::string RequestEditText() const override {
    // No buffer gives an empty string, and the length is bounded in case the text has no
    // terminator within the buffer's size.
    const char* text = GuiRequest.params.editText;
    return text ? std::string(text, strnlen(text, kStatementTextSize - 1)) : std::string();
  }
  void SetRequestEditText(const std::string& text) override {
    if (char* buffer = GuiRequest.params.editText) {
      // One byte is kept for the terminator, so a text of exactly kStatementTextSize characters
      // loses its last one.
      const std::size_t n = std::min(text.size(), kStatementTextSize - 1);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = '\0';
    }
  }
  // Forgets the pointer without freeing the buffer. From then on reading gives an empty string and
  // writing does nothing.
  void DropRequestEditText() override { GuiRequest.params.editText = nullptr; }
  std::string RequestSourceFileName(int place) const override {
    // The place is a position in the sorted list, not a module number: if the first entry holds 4,
    // place 0 gives the name of source file 4.
    const std::uint16_t* modules = GuiRequest.params.sortedIndex;
    return modules ? GetSourceFileNameByIndex(modules[place]) : std::string();
  }

  // Each of these setters changes one field of the shared key event and leaves the others as they
  // were, so a caller sets every field that matters before switching to the task.
  void SetKeyCharacter(std::uint16_t character) override { KeyEvent.character = character; }
  void SetKeyCode(std::uint16_t code) override { KeyEvent.keyCode = code; }
  void SetKeyModifiers(std::uint16_t modifiers) override { KeyEvent.modifiers = modifiers; }
  void SetKeyScrollPosition(std::uint16_t position) override { KeyEvent.scrollPosition = position; }
  void SetKeyWindowKind(std::uint16_t kind) override { KeyEvent.windowKind = kind; }
  std::uint16_t DeferredError() const override { return KeyEvent.deferredError; }
  std::string DeferredErrorText() const override { return melotax::DeferredErrorText(KeyEvent.deferredError); }
  void ClearDeferredError() override { KeyEvent.deferredError = 0; }
  const char* MessageText() const override { return melotax::MessageText; }
  bool TypeAheadPending() const override { return melotax::TypeAheadPending(); }
  void CancelTypeAhead() override { DropTypeAhead(); }
  void RequestStop() override {
    // A stop is accepted only while a free run waits for one; in any other state, or when asked
    // twice, the call changes nothing.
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
  // A bottom of 0 is what marks a pane as clean; the repaint pass tests that edge, so the other
  // three may keep old values.
  void MarkPaneClean(int pane) override { DirtyRects[static_cast<size_t>(pane)].bottom = 0; }
  std::uint16_t CaretColumn() const override { return CaretPos.column; }
  std::uint16_t CaretRow() const override { return CaretPos.row; }
  void SetCaretColumn(std::uint16_t column) override { CaretPos.column = column; }
  void PresentErrorBox() override { melotax::PresentErrorBox(); }

  void SetPaneSize(int kind, std::uint16_t columns, std::uint16_t rows) override {
    // Kind 10 is the command pane and any other kind is taken as the code pane. CodeRows holds two
    // more than the rows passed in: 20 gives 22.
    if (kind == 10)
      CmdRows = rows;
    else
      melotax::CodeRows = static_cast<std::uint16_t>(rows + 2);
    PaneCells = {columns, rows};
    // The split comes after the row count and cell size are stored. Nothing is redrawn here;
    // RefreshPanes does that.
    SetScreenSplit(kind);
  }
  void RefreshPanes(int kind) override {
    // The new split leaves the screen's rows where the old one had them: the
    // code pane and the command pane are drawn again from the view and the
    // scroll-back. Not while a window message arrives inside a task's command
    // (its own dialog): the command owns the screen then. A call keeps the
    // option text that core commands hand over.
    // While the windows are made and placed the command pane stands as the
    // task drew it (drawn again from a scroll-back shorter than the pane it
    // would fill its rows with prompts); the code pane follows its window.
    if (InCmdTask || (!StartUpLaidOut && kind == kCommandKind)) return;
    // Copied by value before the core call, since OptionLine is a shared buffer that the call may
    // overwrite.
    std::string options(OptionLine, strnlen(OptionLine, kOptionLineSize));
    RunCoreCall("", CoreCallKind::RefreshPanes);
    std::memcpy(OptionLine, options.c_str(), options.size() + 1);
  }
  bool KeyFocusIsCode() const override { return CodeWindowFocus != 0; }
  // Any nonzero focus becomes 0. The command window reads this flag after a step to decide whether
  // the code window comes forward.
  void ToggleKeyFocus() override { CodeWindowFocus = CodeWindowFocus ? 0 : 1; }
  bool CodeViewShowsSource() const override { return CodeViewMode == 2; }
  // Saving and restoring share one exchange routine; the function passed in decides the direction.
  void SaveCodeView(CodeViewStateRecord& record) override { ExchangeCodeViewState(record, SaveCodeViewState); }
  void RestoreCodeView(CodeViewStateRecord& record) override { ExchangeCodeViewState(record, RestoreCodeViewState); }
  void RemovePcBar() override { RestorePcRow(); }
  int CodeScrollPosition() override { return GetCodeScrollPosition(); }
  bool HasLineInformation() const override {
    // Until code view services are installed the answer is simply no.
    CodeViewServices* services = CodeViewServicesInstalled();
    return services && services->HasLineInformation();
  }
  // Call this before the scrolling step and PaneScrollMoved after it; without the reset, an
  // earlier scroll would still count as movement.
  void BeginPaneScroll() override { paneScrolled_ = false; }
  bool PaneScrollMoved() override { return paneScrolled_; }
  bool ViewLineText(int kind, int line, std::string& text) override {
    char buffer[1024] = {};
    // The command pane's lines come from the kernel directly, the code pane's through a hook.
    std::uint16_t result = kind == 10 ? GetViewLineText(buffer, static_cast<std::uint32_t>(line))
                                      : KeyHooks.CodeViewLineText(buffer, static_cast<std::uint32_t>(line));
    // 0xFFFF means there is no such line, and the caller's text is left untouched. An empty line
    // still returns true, with empty text.
    if (result == 0xFFFF) return false;
    text.assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
  }
  bool TargetRunning() const override { return TargetRunState != 0; }
  bool RequireTargetStopped() override { return melotax::RequireTargetStopped() != 0; }
  void TypeAheadKeys(const std::string& keys) override { SetTypeAhead(keys.c_str()); }
  void SetClickCell(std::uint16_t column, std::uint16_t row) override { ClickCell = {column, row}; }
  std::uint32_t CurrentPc() const override { return GetCurrentPC(); }
  void ShowStatusMessage(std::uint16_t stringId) override {
    // Error numbers count from string 720, so string 725 is shown as error 5. An id below 720
    // would wrap round in 16 bits: 719 becomes 65535.
    SetError(static_cast<std::uint16_t>(stringId - 720), ErrorKind::Hint);
  }

 private:
  bool paneScrolled_ = false;
};

}  // namespace

// Built on the first call and kept until the program exits, which keeps the pointer captured by
// the scroll hook valid.
CommandCore& Core() {
  static KernelCore core;
  return core;
}

}  // namespace melotax::ui
