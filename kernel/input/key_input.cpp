#include "kernel/input/key_input.h"

#include <algorithm>
#include <cstring>

#include "kernel/codeview/core_commands.h"
#include "kernel/input/key_actions.h"
#include "kernel/input/key_files.h"
#include "kernel/input/key_hooks.h"
#include "kernel/input/key_maps.h"
#include "kernel/screen/console.h"
#include "kernel/services/file_services.h"
#include "kernel/services/option_command.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax {

std::uint16_t LineEditActive = 0;
std::uint16_t KeyActionDepth = 0;
std::uint16_t FunctionKeyBar = 0;
std::array<std::string, kFunctionKeyCount> FunctionKeyStrings;

namespace {

constexpr char kInitMacroFile[] = "init.mcr";

std::string typeAhead;
std::size_t typeAheadNext = 0;
bool typeAheadActive = false;
char lastTypedAhead = 0;
bool initMacroChecked = false;
// A core command code taken from the mailbox by the last raw read.
std::uint16_t pendingCoreCode = 0;
// A key that arrived while typed-ahead text paused between its lines.
bool heldKeyWaiting = false;
KeyStateRecord heldKey;

void CheckInitMacro() {
  if (initMacroChecked || !KeyHooks.WindowsCreated()) return;
  initMacroChecked = true;
  const FileHandle file = OpenExistingFile(kInitMacroFile, OpenRead);
  if (file == NoFile) return;
  CloseFileHandle(file);
  SetTypeAhead("<init.mcr\r");
}

// Takes the core command code left in the mailbox by PollIdle. The end
// code ends the task wherever it arrives, so closing always works.
void TakeCoreCode() {
  if (!IsCoreCommandCode(KeyEvent.keyCode)) return;
  pendingCoreCode = KeyEvent.keyCode;
  KeyEvent.keyCode = 0;
  if (pendingCoreCode == KeyEndTask) {
    pendingCoreCode = 0;  // taken: the task ends on it here
    EndCmdTask();
  }
}

// The key bar follows the modifiers held while no key comes.
void FollowHeldModifiers() {
  const std::uint16_t held = KeyEvent.modifiers;
  std::uint16_t bar = 0;
  if ((held & ModShift) && (held & ModCtrl))
    bar = 0x8000;
  else if (held & ModShift)
    bar = 20;
  else if (held & ModCtrl)
    bar = 10;
  if (bar == FunctionKeyBar) return;
  FunctionKeyBar = bar;
  ShowFunctionKeyBar();
}

// The next typed-ahead character, or 0 when the text is done.
int NextTypedAhead() {
  while (typeAheadNext < typeAhead.size() && typeAhead[typeAheadNext] == '\n') ++typeAheadNext;
  if (typeAheadNext >= typeAhead.size()) {
    DropTypeAhead();
    return 0;
  }
  if (lastTypedAhead == '\r') {
    // Let the GUI run between typed lines; a key typed meanwhile waits.
    KeyState.character = 0;
    KeyState.keyCode = 0;
    PollIdle(CoreBusy);
    TakeCoreCode();
    if (KeyState.character || KeyState.keyCode) {
      heldKey = KeyState;
      heldKeyWaiting = true;
    }
  }
  const char ch = typeAhead[typeAheadNext++];
  lastTypedAhead = ch;
  return static_cast<std::uint8_t>(ch);
}

// Core commands act only at the line editor's own key wait; elsewhere (a
// command running) they are dropped.
int ServeCoreCommand(std::uint16_t code, bool mapped) {
  if (mapped) HandleCoreCommand(code);
  return 0;
}

int MappedCharacter(int ch) {
  if (!(KeyState.modifiers & ModCtrl)) return ch;
  int action = 0;
  if (ch < 27)
    action = CtrlCharAction(ch);
  else if (ch >= '0' && ch <= '9')
    action = CtrlDigitAction(ch);
  if (action == 0 || KeyActionDepth != 1) return ch;
  return RunKeyAction(action);
}

int Character(int ch) {
  if (TargetRunState != 0 && ch == kKeyEsc && KeyState.editKey == 0) {
    KeyHooks.RequestStopFromEsc();
    return 0;
  }
  return LineEditActive ? MappedCharacter(ch) : ch;
}

int KeyWithoutCharacter() {
  const std::uint16_t code = KeyState.keyCode;
  const bool mapped = KeyActionDepth == 1 && LineEditActive;
  if (!mapped) {
    KeyState.keyCode = 0;
    KeyState.editKey = 0;
    return 0;
  }
  const std::uint8_t mods = KeyState.modifiers;
  const int index = KeyTableIndex(code);
  if ((mods & ModShift) && (mods & ModCtrl) && index >= 11) {
    const std::string& text = FunctionKeyStrings[static_cast<std::size_t>(index - 11)];
    if (!text.empty()) {
      const std::size_t n = std::min(text.size(), ExprTextSize - 1);
      std::memcpy(ExprText, text.data(), n);
      ExprText[n] = '\0';
      SetTypeAhead(ExprText);
    }
    return 0;
  }
  const KeyMap map = (mods & ModShift) ? KeyMap::Shift : (mods & ModCtrl) ? KeyMap::Ctrl : KeyMap::Plain;
  return RunKeyAction(KeyMapAction(map, index));
}

}  // namespace

void ResetKeyInput() {
  CloseKeyFiles();
  DropTypeAhead();
  initMacroChecked = false;
  pendingCoreCode = 0;
  heldKeyWaiting = false;
  FunctionKeyBar = 0;
  ChordState = 0;
  LineEditActive = 0;
  KeyActionDepth = 0;
}

void SetTypeAhead(const char* text) {
  typeAhead = text;
  typeAheadNext = 0;
  typeAheadActive = true;
  lastTypedAhead = 0;
  ChordState = 0;
}

void SetInputLine(const char* text, bool typeAhead) {
  const std::size_t n = std::min(std::strlen(text), ExprTextSize - 1);
  std::memmove(ExprText, text, n);
  ExprText[n] = '\0';
  if (typeAhead) SetTypeAhead(ExprText);
}

void DropTypeAhead() {
  typeAhead.clear();
  typeAheadNext = 0;
  typeAheadActive = false;
  lastTypedAhead = 0;
}

bool TypeAheadPending() { return typeAheadActive; }

int ReadRawKey() {
  if (heldKeyWaiting) {
    heldKeyWaiting = false;
    KeyState = heldKey;
    return 1;
  }
  if (KeyReplayActive()) {
    KeyStateRecord key;
    if (ReplayNextKey(key)) {
      KeyState = key;
      return 1;
    }
    // Held back: let the GUI run and come again (the heartbeat steps a busy task).
    if (KeyReplayActive()) {
      PollIdle(CoreBusy);
      TakeCoreCode();
      KeyState.character = 0;
      KeyState.keyCode = 0;
      return 0;
    }
  }
  KeyState.character = 0;
  KeyState.keyCode = 0;
  PollIdle(CoreWaitingForKey);
  TakeCoreCode();
  if (KeyState.character == 0 && KeyState.keyCode == 0) {
    KeyHooks.ReportRunMemoryError();
    return pendingCoreCode != 0 ? 1 : 0;
  }
  RecordKey(KeyState);
  return 1;
}

int GetKey() {
  CheckInitMacro();
  if (typeAheadActive) {
    if (const int ch = NextTypedAhead(); ch != 0) {
      // Control characters count as typed with Ctrl, except TAB, which
      // pasted text carries as text.
      KeyState.modifiers = (ch >= 1 && ch <= 26 && ch != '\t') ? ModCtrl : 0;
      KeyState.keyCode = 0;
      KeyState.character = static_cast<std::uint8_t>(ch);
      return Character(ch);
    }
  }
  if (!ReadRawKey()) {
    if (LineEditActive) FollowHeldModifiers();
    return 0;
  }
  if (pendingCoreCode != 0) {
    const std::uint16_t code = pendingCoreCode;
    pendingCoreCode = 0;
    return ServeCoreCommand(code, KeyActionDepth == 1 && LineEditActive);
  }
  if (const int notice = KeyHooks.RunNoticeShown(); notice == 1 || (notice == 2 && TargetRunState == 0))
    KeyHooks.RestorePaneTitles();
  KeyState.editKey = 0;
  if (ChordState != 0) ChordState = ChordState == 2 ? 3 : 0;
  if (KeyState.character != 0) return Character(KeyState.character);
  return KeyWithoutCharacter();
}

int NextKey() {
  struct Depth {
    Depth() { ++KeyActionDepth; }
    ~Depth() { --KeyActionDepth; }
  } depth;
  StartPollTimer();
  return GetKey();
}

int PollKey() {
  if (KeyReplayActive()) {
    PollIdle(CoreBusy);
    TakeCoreCode();
    pendingCoreCode = 0;
    return ReplayPollTick() ? kKeyEnter : 0;
  }
  const int waiting = PollTimerTick();
  TakeCoreCode();
  pendingCoreCode = 0;  // dropped while a command runs
  if (!waiting) return 0;
  const int ch = KeyState.character;
  KeyState.character = 0;
  KeyState.keyCode = 0;
  return ch;
}

int ReadMenuKey(int& character) {
  for (;;) {
    character = 0;
    if (!ReadRawKey()) continue;
    if (pendingCoreCode != 0) {
      pendingCoreCode = 0;  // no core command acts inside a menu
      continue;
    }
    if (KeyState.character == 0) return KeyTableIndex(KeyState.keyCode);
    switch (KeyState.character) {
      case 'C' - '@':
        return 1;
      case 'R' - '@':
        return 2;
      case 'E' - '@':
        return 5;
      case 'S' - '@':
        return 6;
      case 'D' - '@':
        return 7;
      case 'X' - '@':
        return 8;
      default:
        character = KeyState.character;
        return 0;
    }
  }
}

namespace {

// Ctrl+S holds the statement file until a key other than Ctrl+S arrives;
// that key only resumes reading.
void PauseUntilAnotherKey() {
  while (WaitRawKey() == kKeyCtrlS) {
  }
}

}  // namespace

int WaitRawKey() {
  for (;;) {
    if (!ReadRawKey()) continue;
    const bool key = pendingCoreCode == 0;
    pendingCoreCode = 0;
    const int ch = KeyState.character;
    KeyState.character = 0;
    KeyState.keyCode = 0;
    if (key) return ch;
  }
}

int GetInputChar() {
  if (!Hooks.StatementFileOpen()) return NextKey();
  // Every second call gives nothing, so the caller places the caret again.
  static bool skipThisCall = false;
  skipThisCall = !skipThisCall;
  if (skipThisCall) return 0;
  const int ch = Hooks.ReadStatementFileChar();
  const int key = PollKey();
  if (key == kKeyEsc) {
    Hooks.CloseStatementFile();
    EchoOn = 1;
    return kKeyEnter;
  }
  if (key == kKeyCtrlS) PauseUntilAnotherKey();
  return Hooks.StatementFileOpen() ? ch : 0;
}

namespace {

// A paced replay keeps the task away from the key wait that closes the
// cached source files, so the wait closes them every 50 pacing steps.
void CloseSourceFilesWhileReplaying() {
  static std::uint32_t seenChanges = 0;
  const std::uint32_t changes = ReplayPacingChanges();
  if (KeyReplayActive() && changes / 50 != seenChanges / 50) Hooks.CloseSourceFile();
  seenChanges = changes;
}

}  // namespace

int WaitKey() {
  for (;;) {
    PlaceCaret();
    const int key = GetInputChar();
    CloseSourceFilesWhileReplaying();
    if (key != 0 && key != kKeyCtrlC) {
      KeyHooks.AfterKeyWait();
      return key;
    }
  }
}

int CheckBreakKey() {
  const int key = PollKey();
  return key == kKeyCtrlC || key == kKeyEsc ? 1 : 0;
}

}  // namespace melotax
