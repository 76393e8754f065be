// The task's key input as the command loop sees it. Keys come from the
// KeyEvent mailbox through PollIdle. A key is its character, or for a key
// without one, kKeyCodeFlag plus its key code.
#pragma once

#include <cstdint>

namespace melotax {

inline constexpr int kKeyCodeFlag = 0x100;
inline constexpr int kKeyCtrlC = 3;
inline constexpr int kKeyCtrlS = 0x13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyBackspace = 8;

// Waits (yielding with CoreState 1) for the next key. The end code makes the
// task save its settings and finish; other core command codes are dropped
// here, since no line editor action takes them.
int NextKey();
// A key when one is waiting (after the busy poll), else 0.
int PollKey();
// The next input character: from the statement file when one is open, else
// the keyboard; 0 when none yet.
int GetInputChar();
// The next input character, waiting; Ctrl+C is thrown away.
int WaitKey();
// 1 when the key waiting is Ctrl+C or Esc.
int CheckBreakKey();

// Reads one command line into StatementText, echoing it.
void ReadCommandLine();

}  // namespace melotax
