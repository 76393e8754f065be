/*
 * Carries out a key action by its number: RunKeyAction looks up a function in a table, and that
 * function moves a pane or the code view, posts a request to the window side, starts a run or
 * hands an editing byte to the line editor. Several keys have more than one meaning, so their
 * handlers test code focus, view mode, chord and target state before they choose, and may end in a
 * beep. A result of 0 means the key is used up.
 */
#include "kernel/input/key_actions.h"

#include <array>

#include "kernel/input/key_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

// InChord only asks whether this is nonzero, so 2 and 3 count alike.
std::uint16_t ChordState = 0;

namespace {

using KeyAction = int (*)();

constexpr std::uint16_t kSourceView = 2;

bool Focus() { return CodeWindowFocus != 0; }
bool SourceFocus() { return Focus() && CodeViewMode == kSourceView; }
bool DisasmFocus() { return Focus() && CodeViewMode != kSourceView; }
bool InChord() { return ChordState != 0; }
bool TargetRuns() { return TargetRunState != 0; }
bool CharacterKey() { return KeyState.character != 0; }

int Edit(std::uint8_t editKey) {
  KeyState.editKey = editKey;
  return kKeyEsc;
}

int Beep() {
  SoundBeep();
  return 0;
}

int Request(GuiRequestCode code, std::uint32_t w0 = 0) {
  // The parameter is written before the request is posted, and a request without one sets it to 0
  // so that no earlier value remains.
  GuiRequest.params.w[0] = w0;
  PostGuiRequest(code);
  return 0;
}

int Nothing() { return 0; }

// The table holds functions without arguments, so the editing byte is fixed at compile time as a
// template argument; RunAction does the same for the kind of run.
template <std::uint8_t editKey>
int EditAction() {
  return Edit(editKey);
}

// Errors show as boxes and keys pass unmapped while a key's run is under
// way. A stop found while it runs unwinds to the error trap: the flags come
// back on that way too, so later commands report in the command pane.
class KeyRunScope {
 public:
  KeyRunScope() : savedBoxes_(FunctionKeyRunActive), savedMode_(LineEditActive) {
    FunctionKeyRunActive = 1;
    LineEditActive = 0;
  }
  // Puts back the values found, not fixed ones, so a scope inside another leaves the outer
  // settings in force.
  ~KeyRunScope() {
    FunctionKeyRunActive = savedBoxes_;
    LineEditActive = savedMode_;
  }
  KeyRunScope(const KeyRunScope&) = delete;
  KeyRunScope& operator=(const KeyRunScope&) = delete;

 private:
  const std::uint16_t savedBoxes_;
  const std::uint16_t savedMode_;
};

}  // namespace

int StartKeyRun(int kind) {
  if (TargetRuns()) return 0;
  CommandLine[0] = '\0';
  const std::uint32_t printed = ConsolePrintCount;
  {
    // The inner block ends the scope before the prompt is printed, so the old flags are back by
    // then; a run that unwinds skips the prompt.
    const KeyRunScope scope;
    KeyHooks.RunFromKey(kind);
  }
  // A run that printed its stop report leaves the line being typed under a
  // prompt of its own, not inside the report.
  if (ConsolePrintCount != printed) PrintPrompt();
  return 0;
}

namespace {

template <int kind>
int RunAction() {
  return StartKeyRun(kind);
}

int LineUpAndFit() {
  LineUpPane();
  KeyHooks.FitCodeCursor();
  return 0;
}

int LineDownAndFit() {
  LineDownPane();
  KeyHooks.FitCodeCursor();
  return 0;
}

int WordLeftOrStart() {
  if (!Focus()) return Edit(EditStart);
  if (CodeViewMode == kSourceView)
    KeyHooks.SourceWordLeft();
  else
    SoundBeep();
  return 0;
}

int InspectOrRefuse() {
  if (SourceFocus())
    KeyHooks.InspectCommand(0);
  else
    SetError(2, ErrorKind::Hint);
  return 0;
}

int WordRightOrEnd() {
  // The chord is tested before the focus, so this search is also reached without code focus.
  if (InChord()) {
    KeyHooks.FindTextInWindow(0);
    return 0;
  }
  if (!Focus()) return Edit(EditEnd);
  if (CodeViewMode == kSourceView)
    KeyHooks.SourceWordRight();
  else
    KeyHooks.CycleDisasmPickColumn();
  return 0;
}

int FindOrGoToLine() {
  // In disassembly with the target running the key is dropped, chord or not; a chord without code
  // focus does nothing either.
  if (DisasmFocus() && TargetRuns()) return 0;
  if (!InChord())
    KeyHooks.FindTextInWindow(1);
  else if (Focus())
    Request(GuiRequestCode::GoToLineDialog);
  return 0;
}

int PickWordOrDelete() {
  if (Focus()) {
    const std::string word = KeyHooks.PickAtCodeCursor();
    // An empty pick leaves the type-ahead as it was, and the key still counts as used.
    if (!word.empty()) SetTypeAhead(word.c_str());
    return 0;
  }
  return CharacterKey() ? Edit(EditDelete) : Beep();
}

int CursorLeft() {
  if (!SourceFocus()) return Edit(EditLeft);
  KeyHooks.SourceCursorLeft(InChord());
  return 0;
}

int CursorRight() {
  if (!SourceFocus()) return Edit(EditRight);
  KeyHooks.SourceCursorRight(InChord());
  return 0;
}

int InspectOrInsertMode() {
  if (SourceFocus() && !TargetRuns()) {
    KeyHooks.InspectCommand(1);
    return 0;
  }
  // While the target runs, a character key is swallowed here even with source focus, whereas a key
  // without a character beeps.
  if (CharacterKey()) return TargetRuns() ? 0 : Edit(EditInsertMode);
  return Beep();
}

int WatchOrHistoryBack() {
  // In a chord or while the target runs, source focus no longer decides: a character key then goes
  // to the line editor outside a chord and is dropped inside one.
  if (SourceFocus() && !InChord() && !TargetRuns()) {
    KeyHooks.AddWatchAtCursor();
    return 0;
  }
  if (!CharacterKey()) return Beep();
  return InChord() ? 0 : Edit(EditHistoryBack);
}

int SwitchView() { return KeyHooks.SwitchCodeView() ? 0 : Beep(); }

int ClipboardWord() {
  if (!SourceFocus()) return Beep();
  KeyHooks.CopyWordToClipboard();
  return 0;
}

int Help() { return TargetRuns() ? 0 : Request(GuiRequestCode::Help, HelpContext); }

int ToggleBreak() {
  if (!TargetRuns()) KeyHooks.ToggleBreakAtCursor();
  return 0;
}

int ViewBack() { return KeyHooks.ViewHistoryStep(0) ? 0 : Beep(); }
int ViewForward() { return KeyHooks.ViewHistoryStep(1) ? 0 : Beep(); }

// Actions by number; gaps and the empty ones do nothing.
constexpr std::array<KeyAction, kKeyActionCount> kKeyActions = {
    /* 0 */ Nothing,
    /* 1 */ EditAction<EditInsertMode>,
    /* 2 */ EditAction<EditDelete>,
    /* 3 */ EditAction<EditHistoryBack>,
    /* 4 */ EditAction<EditHistoryForward>,
    /* 5 */ EditAction<EditEnd>,
    /* 6 */ EditAction<EditRight>,
    /* 7 */ EditAction<EditLeft>,
    /* 8 */ EditAction<EditStart>,
    /* 9 */ EditAction<EditCopyRest>,
    /* 10 */ WordLeftOrStart,
    /* 11 */ InspectOrRefuse,
    /* 12 */ [] { return InChord() ? Request(GuiRequestCode::ReloadLayout) : 0; },
    /* 13 */ [] { return Request(GuiRequestCode::NextWindow, 0); },
    /* 14 */ [] { return InChord() ? Request(GuiRequestCode::ShowPc) : 0; },
    /* 15 */
    [] {
      // Returning 0 uses up the chord-start key, so this state is all that the next key has to go
      // by.
      ChordState = 2;
      return 0;
    },
    /* 16 */
    [] {
      // The state itself is the argument, 0 for a plain key and nonzero in a chord; action 17 does
      // the same.
      PageUpPane(ChordState);
      return 0;
    },
    /* 17 */
    [] {
      PageDownPane(ChordState);
      return 0;
    },
    /* 18 */ LineUpAndFit,
    /* 19 */ WordRightOrEnd,
    /* 20 */ FindOrGoToLine,
    /* 21 */ [] { return Request(GuiRequestCode::NextWindow, 1); },
    /* 22 */ PickWordOrDelete,
    /* 23 */ CursorLeft,
    /* 24 */ CursorRight,
    /* 25 */ LineDownAndFit,
    /* 26 */ InspectOrInsertMode,
    /* 27 */ WatchOrHistoryBack,
    /* 28 */ Nothing,
    /* 29 */
    [] {
      KeyHooks.ToggleCodeFocus();
      return 0;
    },
    /* 30 */
    [] {
      KeyHooks.ShowNextSourceFile();
      return 0;
    },
    /* 31 */ SwitchView,
    /* 32 */
    [] {
      KeyHooks.FindTextInWindow(1);
      return 0;
    },
    /* 33 */ ClipboardWord,
    /* 34 */ Help,
    /* 35 */ Nothing,
    /* 36 */ Nothing,
    /* 37 */ Nothing,
    /* 38 */
    [] {
      // ActionChooseSourceFile names this slot by its number, so an entry added or taken out above
      // would send that command to another action.
      KeyHooks.ChooseSourceFile();
      return 0;
    },
    /* 39 */ Nothing,
    /* 40 */ SwitchView,
    /* 41 */
    [] {
      KeyHooks.FindTextInWindow(0);
      return 0;
    },
    /* 42 */ RunAction<KeyRunGo>,
    /* 43 */ RunAction<KeyRunToCursor>,
    /* 44 */ RunAction<KeyRunTrace>,
    /* 45 */ ToggleBreak,
    /* 46 */ RunAction<KeyRunStep>,
    /* 47 */ [] { return Request(GuiRequestCode::OptionsDialog); },
    /* 48 */ Nothing,
    /* 49 */ Nothing,
    /* 50 */
    [] {
      KeyHooks.SetKeyBreak();
      return 0;
    },
    /* 51 */ Nothing,
    /* 52 */ Nothing,
    /* 53 */ Nothing,
    /* 54 */ Nothing,
    /* 55 */ Nothing,
    /* 56 */ Nothing,
    /* 57 */ Nothing,
    /* 58 */ Nothing,
    /* 59 */ [] { return Request(GuiRequestCode::ToggleMaximize); },
    /* 60 */ RunAction<KeyRunGoAndReturn>,
    /* 61 */ [] { return Focus() ? LineDownAndFit() : Edit(EditHistoryForward); },
    /* 62 */ [] { return Focus() ? LineUpAndFit() : Edit(EditHistoryBack); },
    /* 63 */ EditAction<EditCopyOne>,
    /* 64 */ EditAction<EditHistoryList>,
    /* 65 */ EditAction<EditClearLine>,
    /* 66 */ EditAction<EditClearAll>,
    /* 67 */ EditAction<EditSymbolList>,
    /* 68 */ ViewBack,
    /* 69 */ ViewForward,
    /* 70 */ [] { return Request(GuiRequestCode::Paste); },
    /* 71 */ [] { return Request(GuiRequestCode::CopyPage); },
};

}  // namespace

int RunKeyAction(int action) {
  // The subscript of std::array does not check its index, so the range test has to come first. The
  // table also needs an entry for each number, since one missing at the end would be a null
  // pointer called here.
  if (action < 0 || action >= kKeyActionCount) return 0;
  return kKeyActions[static_cast<std::size_t>(action)]();
}

}  // namespace melotax
