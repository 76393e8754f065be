// The task's key input: typed-ahead text, the replay file, the keyboard
// (the KeyEvent mailbox through PollIdle), and the key maps that turn keys
// into key actions while the line editor reads a line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kernel/input/line_editor.h"

namespace melotax {

inline constexpr int kKeyCtrlC = 3;
inline constexpr int kKeyCtrlS = 0x13;
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyBackspace = 8;

// 0 raw (keys pass unmapped), 1 mapped (the line editor reads a line).
extern std::uint16_t LineEditActive;
// Nesting of key reads; key actions and core commands run only at depth 1.
extern std::uint16_t KeyActionDepth;
// The key-bar set shown: 0 plain, 10 Ctrl, 20 Shift, 0x8000 Shift+Ctrl.
extern std::uint16_t FunctionKeyBar;
// The user strings of Shift+Ctrl+F1..F10; empty for none.
inline constexpr std::size_t kFunctionKeyCount = 10;
extern std::array<std::string, kFunctionKeyCount> FunctionKeyStrings;

// A new task's start: no key file, typed-ahead text, held key or core code
// of an earlier task, key bar and chord cleared, init.mcr to be looked for
// again.
void ResetKeyInput();

// Text delivered as typed input before any key is read (pasted text,
// function-key strings, picked words, the start-up macro file).
void SetTypeAhead(const char* text);
void DropTypeAhead();
// Copies at most 1023 characters of text into ExprText, and when asked makes
// them typed-ahead input.
void SetInputLine(const char* text, bool typeAhead);
bool TypeAheadPending();

// A character, Esc (27) with an editing key byte in KeyState, or 0 (no key
// yet, or a key an action consumed).
int GetKey();
// GetKey one key level deeper, with the poll clock restarted.
int NextKey();
// The character of a waiting key or 0, without waiting.
int PollKey();
// 1 when KeyState holds a new key: from the replay file, else the keyboard.
int ReadRawKey();
// Waits for the next key (past typed-ahead text and the statement file) and
// takes it; core commands meanwhile are dropped. Its character, or 0.
int WaitRawKey();
// For option menus: waits for a raw key. A key code gives its key table
// index; Ctrl+C 1, Ctrl+R 2, Ctrl+E 5, Ctrl+S 6, Ctrl+D 7, Ctrl+X 8; any
// other character is left in character with the result 0.
int ReadMenuKey(int& character);

// The next input character: from the statement file when one is open, else
// the keys; 0 when none yet.
int GetInputChar();
// The next input character, waiting, the caret placed; Ctrl+C is thrown away.
int WaitKey();
// 1 when the key waiting is Ctrl+C or Esc.
int CheckBreakKey();

}  // namespace melotax
