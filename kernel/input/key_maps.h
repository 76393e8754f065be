// Key maps: which key action a cursor, editing or function key, or a
// control character, stands for while the line editor reads a line.
#pragma once

#include <cstdint>

namespace melotax {

// Key codes of the cursor and editing keys (function keys: KeyF1 + n).
enum : std::uint16_t {
  KeyPageDown = 54,
  KeyPageUp = 55,
  KeyInsert = 56,
  KeyDelete = 57,
  KeyUp = 58,
  KeyLeft = 59,
  KeyRight = 60,
  KeyDown = 61,
  KeyHome = 62,
  KeyEnd = 63,
};

// 1-10 for the cursor and editing keys, 11-20 for F1-F10 (also their
// codes 130-139 and 146-155), 9 for 174, 0 for any other code.
int KeyTableIndex(std::uint16_t keyCode);

enum class KeyMap : std::uint8_t { Plain, Shift, Ctrl };

// The action of a key table index (1-20) in a map; 0 outside.
int KeyMapAction(KeyMap map, int index);
// The action of Ctrl with a character 1-26 (^A-^Z); 0 for none. -TNIVO
// moves ^E and ^X to the history keys.
int CtrlCharAction(int character);
// The action of Ctrl with a digit character '0'-'9'; 0 for none.
int CtrlDigitAction(int character);

}  // namespace melotax
