/*
 * Turns polled key events into single key values and assembles a command line from them. PollIdle
 * leaves a key in KeyState and TakeKeyState empties it; NextKey repeats this until a key comes,
 * while PollKey tries once. ReadCommandLine reads through WaitKey and GetInputChar, so text from a
 * statement file is edited and echoed just like typing.
 */
#include "kernel/key_input.h"

#include <cstring>

#include "kernel/cmd_task_main.h"
#include "kernel/command_task.h"
#include "kernel/console.h"
#include "kernel/handoff.h"
#include "kernel/polling.h"
#include "kernel/statement.h"
#include "kernel/string_table.h"
#include "kernel/subsystem_hooks.h"
#include "kernel/text_screen.h"

namespace melotax {

namespace {

// Takes the key PollIdle left in KeyState, if any.
int TakeKeyState() {
  int key = 0;
  if (KeyState.character != 0)
    key = KeyState.character;
  else if (KeyState.keyCode != 0)
    key = kKeyCodeFlag | KeyState.keyCode;
  // Both fields are cleared whichever one was used, so one key is delivered once.
  KeyState.character = 0;
  KeyState.keyCode = 0;
  return key;
}

void TakeCoreCommand() {
  const std::uint16_t code = KeyEvent.keyCode;
  if (!IsCoreCommandCode(code)) return;
  // The code is cleared before EndCmdTask runs, so it cannot be taken a second time.
  KeyEvent.keyCode = 0;
  if (code == KeyEndTask) EndCmdTask();
}

}  // namespace

int NextKey() {
  StartPollTimer();
  for (;;) {
    TakeCoreCommand();
    if (const int key = TakeKeyState()) return key;
    PollIdle(CoreWaitingForKey);
  }
}

int PollKey() {
  PollTimerTick();
  TakeCoreCommand();
  return TakeKeyState();
}

int GetInputChar() {
  if (const int ch = Hooks.StatementFileChar(); ch != 0) return ch;
  return NextKey();
}

int WaitKey() {
  for (;;) {
    const int key = GetInputChar();
    if (key != 0 && key != kKeyCtrlC) return key;
  }
}

// The waiting key is consumed whatever it is, so a caller cannot read it afterwards.
int CheckBreakKey() {
  const int key = PollKey();
  return key == kKeyCtrlC || key == kKeyEsc ? 1 : 0;
}

void ReadCommandLine() {
  std::size_t length = 0;
  // Byte lengths of the characters typed, so a backspace removes a whole
  // double-byte character.
  std::uint8_t widths[kStatementTextSize];
  std::size_t characters = 0;
  bool leadPending = false;
  for (;;) {
    const int key = WaitKey();
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace || key == kKeyEsc) {
      // Backspace makes one pass; Esc repeats until no character is left. A character of width 2
      // takes two bytes off length and sends two backspaces.
      do {
        if (characters == 0) break;
        const std::uint8_t width = widths[--characters];
        length -= width;
        for (std::uint8_t i = 0; i < width; ++i) ConsolePutc('\b');
      } while (key == kKeyEsc);
      continue;
    }
    // Stopping at length + 2 keeps room for the closing NUL.
    if (key >= kKeyCodeFlag || key < 0x20 || length + 2 >= kStatementTextSize) continue;
    StatementText[length++] = static_cast<char>(key);
    ConsolePutc(static_cast<char>(key));
    if (leadPending) {
      widths[characters - 1] = 2;
      leadPending = false;
    } else {
      widths[characters++] = 1;
      leadPending = JapaneseText && IsLeadByteClass(static_cast<std::uint8_t>(key));
    }
  }
  StatementText[length] = '\0';
}

}  // namespace melotax
