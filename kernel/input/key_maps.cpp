/*
 * Turns key codes and Ctrl characters into key action numbers by table lookup, keeping no state of
 * its own. A key code first becomes a row index from 1 to 20, and the map then picks the column;
 * Ctrl with a letter or digit goes straight to its own table. 0 means no action throughout, so an
 * unknown key code passes through the second step harmlessly.
 */
#include "kernel/input/key_maps.h"

#include <array>

#include "kernel/task/startup_options.h"

namespace melotax {

namespace {

struct KeyMapRow {
  std::uint8_t plain, shift, ctrl;
};

// By key table index 1-20: PgDn, PgUp, Ins, Del, Up, Left, Right, Down,
// Home, End, F1-F10.
// clang-format off
constexpr std::array<KeyMapRow, 20> kKeyMaps = {{
    {17, 68, 0},  {16, 69, 0},  {1, 70, 71},  {2, 2, 2},    {18, 3, 35},  {23, 7, 36},  {24, 6, 37},
    {25, 4, 58},  {29, 30, 30}, {34, 34, 34}, {38, 63, 59}, {13, 64, 21}, {40, 9, 31},  {41, 8, 32},
    {42, 5, 60},  {11, 67, 11}, {43, 65, 27}, {44, 66, 26}, {45, 48, 22}, {46, 47, 33},
}};
// clang-format on

// ^A .. ^Z.
constexpr std::array<std::uint8_t, 26> kCtrlCharMap = {10, 21, 17, 24, 18, 19, 22, 0,  11, 12, 0,  20, 0,
                                                       0,  13, 14, 15, 16, 23, 0,  65, 26, 27, 25, 0,  28};
// The -TNIVO bindings of ^E and ^X.
constexpr int kTnivoCtrlE = 62;
constexpr int kTnivoCtrlX = 61;

// ^0 .. ^9.
constexpr std::array<std::uint8_t, 10> kCtrlDigitMap = {50, 51, 52, 53, 39, 54, 55, 56, 57, 0};

}  // namespace

int KeyTableIndex(std::uint16_t keyCode) {
  if (keyCode >= KeyPageDown && keyCode <= KeyEnd) return keyCode - KeyPageDown + 1;
  // Three code ranges share the F1-F10 rows: 133 gives 133 - 130 + 11 = 14, the F4 row, just as
  // 101 does.
  for (const std::uint16_t f1 : {98, 130, 146})
    if (keyCode >= f1 && keyCode < f1 + 10) return keyCode - f1 + 11;
  return keyCode == 174 ? 9 : 0;
}

int KeyMapAction(KeyMap map, int index) {
  if (index < 1 || index > static_cast<int>(kKeyMaps.size())) return 0;
  const KeyMapRow& row = kKeyMaps[static_cast<std::size_t>(index - 1)];
  switch (map) {
    case KeyMap::Shift:
      return row.shift;
    case KeyMap::Ctrl:
      return row.ctrl;
    default:
      return row.plain;
  }
}

int CtrlCharAction(int character) {
  if (character < 1 || character > 26) return 0;
  // This has to come before the table, which holds 18 for ^E and 25 for ^X.
  if (RebindEditKeysTnivo && character == 'E' - '@') return kTnivoCtrlE;
  if (RebindEditKeysTnivo && character == 'X' - '@') return kTnivoCtrlX;
  // ^H and ^M are 0 here, which makes the key reader pass the character on, so Backspace and Enter
  // reach the line editor.
  return kCtrlCharMap[static_cast<std::size_t>(character - 1)];
}

int CtrlDigitAction(int character) {
  if (character < '0' || character > '9') return 0;
  return kCtrlDigitMap[static_cast<std::size_t>(character - '0')];
}

}  // namespace melotax
