// Positioning the code pane: the view modes and their switch, full redraws
// of disassembly and source, the per-file view state, titles and the scroll
// box.
#include "kernel/codeview/code_view.h"

#include <algorithm>

#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/input/key_hooks.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/services/error_report.h"
#include "kernel/services/string_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/command_task.h"

namespace melotax {

int StepMode = 0;
std::uint32_t CodeViewAddress = 0;
CodeRowInfo CodeRowTable;
std::string CodeFileName;
std::uint16_t CodeModule = 0;
std::uint16_t CodeFileLines = 0;
std::uint16_t PcLine = kPcLineNone;
CodeCursorState CodeCursor;
std::uint16_t CodeHScroll = 0;
// Tells what CodeRowTable's entries mean, lines or addresses. It can differ from CodeViewMode
// between a mode switch and the next drawing.
std::uint16_t LastDrawnView = 0;
// The top line when source view was last left; ToggleCodeViewMode falls back to it when no line
// belongs to the address it looked up.
std::uint16_t SavedSourceLine = 1;
std::uint16_t CodeScrollFlags = 0;
std::uint16_t RunStopParam = 0;
std::string CodeTitle = "Code";

namespace {

// Not owned, and null until installed, so code that uses it has to check first.
CodeViewServices* installedServices = nullptr;

// Where the PC stands in the source, as the last stop or look-up found it;
// PcLine is its line while its file is the one shown.
struct PcSourcePosition {
  std::string file;
  std::uint16_t line = kPcLineNone;
};
PcSourcePosition pcPosition;

constexpr std::size_t kTitleMax = 255;
constexpr std::uint32_t kScrollScale = 1000;
constexpr char kJapaneseCodeTitle[] = "\x83\x52\x81\x5B\x83\x68";  // "コード" in CP932

// Folds only A-Z; other bytes must match exactly.
bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::uint32_t Pc() { return installedServices ? installedServices->Pc() : 0; }

std::size_t TopRow() { return static_cast<std::size_t>(CodePaneTop()); }

void DrawRows(void (*draw)(int)) {
  for (int row = CodePaneTop(); row < CodePaneBottom(); ++row) draw(row);
}

// Request 9: the GUI may want the other code window to show this view.
// Returns true when it took the view over (the caller's window is then
// selected back around request 8).
bool AskCodeTakeover(bool fileDiffers, std::uint16_t previousWindow) {
  // Outside the command task the GUI is not asked, and the answer counts as no.
  if (!InCmdTask) return false;
  GuiRequest.params.w[0] = fileDiffers ? 1 : 0;
  GuiRequest.params.w[1] = RunStopParam;
  GuiRequest.params.w[2] = Pc();
  // The reply slot is cleared before posting so that an old 1 is not taken for consent.
  GuiRequest.params.w[3] = 0;
  PostGuiRequest(GuiRequestCode::AskCodeTakeover);
  if (GuiRequest.params.w[3] != 1) return false;
  // The caller's window is current while request 8 runs. The code pane is selected again
  // afterwards because the caller's CodePaneSelection still expects it when it ends.
  SelectScreenWindow(ScreenCodePane, previousWindow);
  CurrentScreenWindow = previousWindow;
  PostGuiRequest(GuiRequestCode::ActivateTwinCode);
  SelectScreenWindow(CurrentScreenWindow, ScreenCodePane);
  CurrentScreenWindow = ScreenCodePane;
  RestorePcRow();
  return true;
}

// Sets the mode directly, not through SetCodeViewMode, so StepMode and the saved per-file state
// stay as they are.
void ShowDisassemblyFrom(std::uint32_t address) {
  CodeViewMode = ViewDisassembly;
  CodeViewAddress = address;
  FillDisassemblyView();
}

// Moves only the PC bar when the PC's instruction row is on screen.
bool BarInstructionRowAtPc() {
  const std::uint32_t pc = Pc();
  for (int row = CodePaneTop(); row < CodePaneBottom(); ++row) {
    const auto at = static_cast<std::size_t>(row);
    // A label or source-line row carries the same address as the instruction below it, so the
    // instruction is the last row with that address. With entries 0x100, 0x100, 0x104 and the PC
    // at 0x100, the second row gets the bar. For the pane's last row the comparison uses the entry
    // kept at the bottom.
    if (CodeRowTable.entry[at] == pc && CodeRowTable.entry[at + 1] != pc) {
      HighlightRow(row, AttrPcBar);
      return true;
    }
  }
  return false;
}

// Needs PcLine set for the stop beforehand. On false no bar was drawn and the caller has to redraw
// the pane.
bool BarSourceRowAtPc() {
  for (int row = CodePaneTop(); row < CodePaneBottom(); ++row) {
    if (CodeRowTable.entry[static_cast<std::size_t>(row)] == PcLine) {
      HighlightRow(row, AttrPcBar);
      return true;
    }
  }
  return false;
}

// With source stepping and a file: the source view (false when the file
// cannot be shown; the view then stays in disassembly).
bool ShowSourceForStop(const char* file, const std::string& fileName, std::uint32_t firstLine) {
  if (StepMode != 2 || file == nullptr) return false;
  const std::uint16_t mode = CodeViewMode;
  // The mode must be source before the drawing, since the scroll position computed at its end
  // depends on it. It is put back when the file cannot be shown.
  CodeViewMode = ViewSource;
  if (ShowSourceFile(fileName, firstLine, true) == 0) return true;
  CodeViewMode = mode;
  return false;
}

void DrawDisassemblyPane() {
  CodePaneSelection pane;
  PcBarRow = 0;
  // The top entry is the starting point for the rows, which are drawn from the top down. The kind
  // above the top row must already be set by the caller.
  CodeRowTable.entry[TopRow()] = CodeViewAddress;
  DrawRows(DrawDisassemblyRow);
  ShowCursorSymbolTitle();
  LastDrawnView = ViewDisassembly;
  UpdateCodeScrollThumb();
}

}  // namespace

void InstallCodeViewServices(CodeViewServices* services) { installedServices = services; }
CodeViewServices* CodeViewServicesInstalled() { return installedServices; }

void RequestRepaint() {
  if (InCmdTask) PostGuiRequest(GuiRequestCode::RefreshDataWindows);
}

bool SwitchCodeViewFromKey() {
  if (CurrentScreenWindow != ScreenConsole || installedServices == nullptr || !installedServices->HasLineInformation())
    return false;
  // The last argument is 1 with the focus in the code window, which switches at the cursor's row;
  // 0 switches at the PC.
  ToggleCodeViewMode(CodeViewMode == ViewSource ? ViewDisassembly : ViewSource, CodeWindowFocus ? 1 : 0);
  return true;
}

void InstallCodeViewHooks() {
  InstallCodePaneKeys();
  Hooks.RequestRepaint = RequestRepaint;
  // Or-ing keeps the GUI's line-scroll bit in the same word.
  KeyHooks.PaneScrolled.Add("code view", [] { CodeScrollFlags |= kScrollFlagMoved; });
  Hooks.SetCodeViewMode = [](int mode) { SetCodeViewMode(static_cast<std::uint16_t>(mode)); };
  Hooks.ShowDisassemblyAt = [](std::uint32_t kindAbove) {
    CodeViewAddress = Pc();
    ShowDisassemblyAt(static_cast<std::uint8_t>(kindAbove));
  };
  // The task's start shows a fresh pane: nothing scrolled sideways, no
  // cursor or view history of an earlier start.
  Hooks.InitSymbolDb.Add("code view", [] {
    ResetCodeView();
    CodeCursor = {};
    CodeHScroll = 0;
  });
}

int CodePaneTop() { return ScreenWindowContexts[ScreenCodePane].top; }
int CodePaneBottom() {
  const ScreenWindowContext& pane = ScreenWindowContexts[ScreenCodePane];
  // While the code pane is selected its bottom is taken from WindowBottom; otherwise from its
  // stored context.
  return CurrentScreenWindow == ScreenCodePane ? WindowBottom : pane.bottom;
}
int CodePaneRows() { return std::max(0, CodePaneBottom() - CodePaneTop()); }

// Guards may nest: an inner one finds the code pane current, remembers that, and leaves it
// selected when it ends.
CodePaneSelection::CodePaneSelection() : previous_(CurrentScreenWindow) {
  SelectScreenWindow(previous_, ScreenCodePane);
  CurrentScreenWindow = ScreenCodePane;
}

CodePaneSelection::~CodePaneSelection() {
  SelectScreenWindow(ScreenCodePane, previous_);
  CurrentScreenWindow = previous_;
}

void ShowCodeWindow(const char* file, std::uint32_t line) {
  if (CurrentScreenWindow == ScreenMessage) return;
  // Drawing starts with a clear error flag, and the caller's value is put back at the end, so
  // errors met while drawing do not change it.
  const std::uint16_t savedError = ErrorFlag;
  ErrorFlag = 0;
  const std::uint16_t caller = CurrentScreenWindow;
  {
    CodePaneSelection pane;
    const int third = CodePaneRows() / 3;
    const std::uint32_t firstLine = line > static_cast<std::uint32_t>(third) + 1 ? line - third : 1;
    const std::string fileName = file != nullptr ? file : "";
    pcPosition = {fileName, file != nullptr ? static_cast<std::uint16_t>(line) : kPcLineNone};
    PcLine = pcPosition.line;
    // The old bar is taken off before the cases below may draw it on another row.
    RestorePcRow();
    switch (CodeViewMode) {
      case ViewNothing:
        if (!ShowSourceForStop(file, fileName, firstLine)) ShowDisassemblyFrom(Pc());
        break;
      case ViewDisassembly:
        // After a takeover StepMode 0 makes ShowSourceForStop refuse, so this window stays in
        // disassembly.
        if (AskCodeTakeover(false, caller)) StepMode = 0;
        // Cheapest result last resort: source when stepping by lines, else only the bar moves if
        // the PC is on screen, else the pane is redrawn from the PC.
        if (!ShowSourceForStop(file, fileName, firstLine) && !BarInstructionRowAtPc()) {
          ShowDisassemblyFrom(Pc());
        }
        break;
      default:
        if (AskCodeTakeover(file != nullptr && fileName != CodeFileName, caller)) StepMode = 2;
        if (file == nullptr) {
          // The same file with the PC's line already on screen needs only the bar; a file that
          // cannot be shown falls back to disassembly.
          ShowDisassemblyFrom(Pc());
        } else if (fileName != CodeFileName || !BarSourceRowAtPc()) {
          if (ShowSourceFile(fileName, firstLine, true) != 0) ShowDisassemblyFrom(Pc());
        }
        break;
    }
    // Pushed once the view has settled, so the newest entry is the place this stop shows.
    PushViewHistory();
  }
  RequestRepaint();
  ErrorFlag = savedError;
}

// Draws nothing. Call it while the row table still holds the old view: on leaving source the top
// entry is saved as a line number, and a disassembly drawing would have replaced it with an
// address.
void SetCodeViewMode(std::uint16_t mode) {
  if (mode != CodeViewMode) {
    const std::uint16_t previous = CodeViewMode;
    if (previous == ViewSource) {
      SavedSourceLine = static_cast<std::uint16_t>(CodeRowTable.entry[TopRow()]);
      if (mode != ViewSource) SaveModuleViewState();
    }
    CodeViewMode = mode;
    if (mode == ViewSource) RestoreModuleViewState();
  }
  // Set even when the mode does not change, so a repeated call still brings stepping in line with
  // the view.
  StepMode = mode == ViewSource ? 2 : 0;
}

void ToggleCodeViewMode(std::uint16_t mode, int how) {
  if (mode == CodeViewMode) return;
  CodePaneSelection pane;
  CodeViewServices* services = installedServices;
  // Read before the mode changes, because restoring a file's view state can replace both the
  // cursor row and the top entry.
  const std::uint32_t cursorEntry = CodeRowTable.entry[CodeCursor.screenRow];
  if (mode == ViewDisassembly) {
    CodeViewAddress = Pc();
    if (how == 1 && CodeWindowFocus && services != nullptr && CodeViewMode == ViewSource) {
      const std::optional<std::uint32_t> address = services->LineAddress(CodeFileName, cursorEntry);
      // An address of 0 or 0xFFFFFFFF counts as none, and the view then starts at the PC.
      if (address && *address != 0 && *address != 0xFFFFFFFFu) {
        // The address found becomes the top row, so the cursor moves there with it.
        CodeCursor.screenRow = static_cast<std::uint16_t>(CodePaneTop());
        CodeViewAddress = *address;
      }
    }
    SetCodeViewMode(ViewDisassembly);
    ShowDisassemblyAt(RowInstruction);
    return;
  }
  const std::uint16_t before = CodeViewMode;
  // Follows ShowSourceFile's result: 0 means source is on screen, and anything else leads on to
  // the fallbacks below.
  int shown = 1;
  if (services != nullptr && how == 1 && before == ViewDisassembly) {
    if (std::optional<CodeLinePosition> source = services->LineStartingAt(cursorEntry)) {
      CodeCursor.screenRow = static_cast<std::uint16_t>(CodePaneTop());
      SetCodeViewMode(ViewSource);
      shown = ShowSourceFile(source->file, source->line, false);
    }
  } else if (services != nullptr) {
    if (std::optional<CodeLinePosition> source = services->LineStartingAt(Pc())) {
      SetCodeViewMode(ViewSource);
      ShowCodeWindow(source->file.c_str(), source->line);
      // ShowCodeWindow returns nothing and may itself have fallen back to disassembly, so the mode
      // it left behind tells whether source was shown.
      shown = CodeViewMode == ViewSource ? 0 : 1;
    }
  }
  if (shown != 0 && !CodeFileName.empty()) shown = ShowSourceAtPc(CodeFileName, SavedSourceLine);
  if (shown != 0) {  // nothing to show in source: disassembly
    SetCodeViewMode(ViewDisassembly);
    if (before != ViewDisassembly) ShowDisassemblyFrom(Pc());
  }
}

void FillDisassemblyView() {
  // With every kind set to instruction, the first row starts as if after an instruction, so a
  // label or source line at that address is shown again.
  CodeRowTable.kind.fill(RowInstruction);
  DrawDisassemblyPane();
}

void ShowDisassemblyAt(std::uint8_t kindAbove) {
  const std::uint16_t savedError = ErrorFlag;
  const auto draw = [kindAbove] {
    // The slot above the pane holds the state the first row starts from, so the pane's top must be
    // at least 1. CodeViewAddress must be set before the call.
    CodeRowTable.kind[TopRow() - 1] = kindAbove;
    DrawDisassemblyPane();
  };
  // Outside the command task with no trap saved, the drawing gets a trap of its own so that an
  // error in it has somewhere to return to.
  if (!InCmdTask && !IsErrorTrapSaved()) {
    RunUnderNestedErrorTrap(draw);
  } else {
    draw();
  }
  ErrorFlag = savedError;
}

namespace {

// The PC bar belongs to the file that holds the PC: its line there, or none
// for any other file.
void SetPcLineFor(const std::string& file) {
  PcLine = EqualNoCaseAscii(pcPosition.file, file) ? pcPosition.line : kPcLineNone;
}

}  // namespace

int ShowSourceFile(const std::string& file, std::uint32_t line, bool resetCursor) {
  CodeViewServices* services = installedServices;
  if (services == nullptr || file.empty() || !services->SourceAvailable(file)) return 1;  // the pane stays as it was
  CodePaneSelection pane;
  if (file != CodeFileName) {
    // Only when source was drawn last is the top entry a line worth saving. This has to happen
    // before CodeFileName and CodeModule change to the new file.
    if (LastDrawnView == ViewSource) {
      HideCurrentLineBar();
      SaveModuleViewState();
    }
    CodeFileName = file;
    // Cleared first, since RestoreModuleViewState sets it only when it finds a saved state;
    // otherwise a later save would write this file's position into the previous file's record.
    CodeModule = 0;
    RestoreModuleViewState();
  }
  const std::uint32_t probe = line != 0 ? line : std::max<std::uint32_t>(CodeRowTable.entry[TopRow()], 1);
  if (!services->SourceLine(file, probe)) {
    if (line <= 1 || !services->SourceLine(file, 1)) return 1;
    line = 1;  // beyond the file's end (it may have changed): show its start
  }
  if (resetCursor) {
    CodeCursor.textColumn = kFirstTextColumn;
    CodeCursor.screenColumn = kFirstTextColumn;
    CodeHScroll = 0;
  }
  if (line != 0) CodeRowTable.entry[TopRow()] = line;
  PcBarRow = 0;
  SetPcLineFor(file);
  DrawRows(DrawSourceRow);
  const std::uint32_t last = services->SourceLastLine(file);
  // The cap equals kLastLineNotKnown, so a file whose end is still unread is treated as 32767
  // lines long.
  CodeFileLines = static_cast<std::uint16_t>(std::min<std::uint32_t>(last, 0x7FFF));
  const std::string note = services->SourceNote(file);
  SetCodeWindowTitle(note.empty() ? CodeFileName : CodeFileName + " (" + note + ")");
  ShowCurrentLineBar();
  FitCodeCursor();
  LastDrawnView = ViewSource;
  UpdateCodeScrollThumb();
  return 0;
}

int ShowSourceKeepMode(const std::string& file, std::uint32_t line) {
  CodePaneSelection pane;
  return ShowSourceFile(file, line, false);
}

int ShowSourceAtPc(const std::string& file, std::uint32_t line) {
  SetCodeViewMode(ViewSource);
  // The PC's position is looked up afresh, so the bar appears only if the file shown holds the PC;
  // with no line found there is no bar.
  pcPosition = {};
  if (installedServices != nullptr) {
    if (const std::optional<CodeLinePosition> pc = installedServices->LineHolding(Pc()))
      pcPosition = {pc->file, static_cast<std::uint16_t>(pc->line)};
  }
  return ShowSourceKeepMode(file, line);
}

void RefreshCodeWindow() {
  if (CurrentScreenWindow != ScreenConsole) return;
  if (CodeViewMode == ViewDisassembly) {
    CodeViewAddress = CodeRowTable.entry[TopRow()];
    // Passing the stored kind repeats the same rows: if the top row is an instruction whose label
    // has scrolled off, the label does not come back.
    ShowDisassemblyAt(CodeRowTable.kind[TopRow() - 1]);
  } else if (CodeViewMode == ViewSource) {
    CodePaneSelection pane;
    ShowSourceFile(CodeFileName, CodeRowTable.entry[TopRow()], false);
  }
}

void SetCodeWindowTitle(std::string_view text) {
  if (text.empty()) {
    CodeTitle = JapaneseText == 1 ? kJapaneseCodeTitle : "Code";
    return;
  }
  CodeTitle.clear();
  for (char ch : text) {
    if (ch == kAttrEscape || ch == kAttrReset) continue;
    // Longer titles are cut at 255 bytes, not counting the control bytes skipped above.
    if (CodeTitle.size() == kTitleMax) break;
    CodeTitle.push_back(ch);
  }
}

void ShowCursorSymbolTitle() {
  if (CodeViewMode != ViewDisassembly) return;
  // With the focus the title follows the cursor's row, otherwise the top row.
  const int row = CodeWindowFocus ? CodeCursor.screenRow : CodePaneTop();
  const std::uint32_t address = CodeRowTable.entry[static_cast<std::size_t>(row)];
  SetCodeWindowTitle(installedServices != nullptr ? installedServices->SymbolTitle(address) : "");
}

// Scroll-box position 0-1000 of the code pane, posted to the GUI.
std::uint16_t GetCodeScrollPosition() {
  const std::uint32_t first = CodeRowTable.entry[TopRow()];
  std::uint64_t position = 0;
  if (CodeViewMode == ViewSource) {
    const std::uint64_t rows = static_cast<std::uint64_t>(CodePaneRows());
    const std::uint64_t last = CodeFileLines;
    position = first + rows < last ? (first == 0 ? 0 : first - 1) * kScrollScale / (last - rows) : kScrollScale;
  } else if (installedServices != nullptr) {
    if (const std::optional<AddressRange> range = installedServices->MemoryRange(first)) {
      // 64-bit length: the default map spans the whole 32-bit space.
      const std::uint64_t length = std::uint64_t{range->end} - range->start + 1;
      // For a range of 0 to 0xFFFFFFFF and a first address of 0x80000000 this gives 500. An
      // address outside the map leaves the position at 0.
      position = std::min<std::uint64_t>(std::uint64_t{first - range->start} * kScrollScale / length, kScrollScale);
    }
  }
  return static_cast<std::uint16_t>(position);
}

std::uint16_t UpdateCodeScrollThumb() {
  const std::uint16_t position = GetCodeScrollPosition();
  PostCodeScrollPos(position);
  return position;
}

void SaveModuleViewState() {
  // Module 0 means the file shown has no saved state loaded, so there is no record to write to.
  if (CodeModule == 0 || installedServices == nullptr) return;
  installedServices->SaveViewState(CodeModule, {CodeRowTable.entry[TopRow()], CodeCursor.screenColumn,
                                                CodeCursor.screenRow, CodeCursor.textColumn, CodeHScroll});
}

void RestoreModuleViewState() {
  if (installedServices == nullptr) return;
  const std::uint32_t module = installedServices->FindModule(CodeFileName);
  if (module == 0) return;
  const std::optional<ModuleViewState> state = installedServices->LoadViewState(module);
  // Without a saved state the row table, cursor and CodeModule stay as they were.
  if (!state) return;
  CodeRowTable.entry[TopRow()] = state->firstLine;
  CodeCursor = {state->screenColumn, state->cursorRow, state->textColumn};
  CodeHScroll = state->hscroll;
  CodeModule = static_cast<std::uint16_t>(module);
  const int top = CodePaneTop(), bottom = CodePaneBottom();
  // The pane may have had another size when the state was saved. With top 1 and bottom 20, a saved
  // row of 30 becomes 19; an empty pane gives its top row.
  if (CodeCursor.screenRow >= bottom) CodeCursor.screenRow = static_cast<std::uint16_t>(std::max(top, bottom - 1));
  if (CodeCursor.screenRow < top) CodeCursor.screenRow = static_cast<std::uint16_t>(top);
  CodeFileLines =
      static_cast<std::uint16_t>(std::min<std::uint32_t>(installedServices->SourceLastLine(CodeFileName), 0x7FFF));
}

void ResetCodeView() {
  CodeFileName.clear();
  // Set directly rather than through SetCodeViewMode, which would save the view state of the file
  // being dropped. The cursor and horizontal scroll are not touched here; the start-up hook resets
  // those itself.
  CodeViewMode = ViewNothing;
  CodeModule = 0;
  PcBarRow = MarkerRow = 0;
  PcLine = kPcLineNone;
  pcPosition = {};
  ClearViewHistory();
}

}  // namespace melotax
