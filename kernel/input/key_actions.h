// The 72 key actions that the key maps name. Each returns what GetKey
// returns: a character, Esc with an editing key byte in KeyState for the
// line editor, or 0 when the action consumed the key.
#pragma once

#include <cstdint>

namespace melotax {

inline constexpr int kKeyActionCount = 72;

// Editing key bytes a key action leaves for the line editor with Esc.
enum : std::uint8_t {
  EditInsertMode = 'i',
  EditDelete = 'd',
  EditHistoryBack = 'u',
  EditHistoryForward = 'n',
  EditEnd = 'f',
  EditRight = 'r',
  EditLeft = 'l',
  EditStart = 'a',
  EditCopyRest = 'c',
  EditCopyOne = '1',
  EditHistoryList = 'h',
  EditClearLine = 'C',
  EditClearAll = 'A',
  EditSymbolList = 'H',
};

// 0 normally; a chord-start key sets 2, and the next key read sees 3.
extern std::uint16_t ChordState;

// Runs action n (0 for numbers outside the table).
int RunKeyAction(int action);

// Actions that the window side's core commands run as their keys would.
enum : int {
  ActionInspectAtCursor = 11,
  ActionPickAtCursor = 22,
  ActionChooseSourceFile = 38,
  ActionSwitchCodeView = 40,
};

// The runs a key starts (KeyHooks.RunFromKey carries them out).
enum : int { KeyRunGo = 0, KeyRunGoAndReturn = 1, KeyRunToCursor = 2, KeyRunTrace = 3, KeyRunStep = 4 };
// Starts one as a function key does (errors then show as boxes); nothing
// while the target runs. Returns 0.
int StartKeyRun(int kind);

}  // namespace melotax
