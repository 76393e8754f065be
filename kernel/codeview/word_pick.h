// Picking what is under the code cursor: the C expression or word of a
// source line (for inspect and watch, the clipboard, typed-ahead input and
// the function-key strings), and the field of a disassembly row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace melotax {

// Letters of either case, digits and '_'.
bool IsIdentChar(char c);

// The member and subscript operators the pick walks over, with their length
// in the low four bits.
enum : int {
  AccessNone = 0,
  AccessDot = 1,                  // '.'
  AccessArrow = 2,                // "->" ending at the position
  AccessOpenSubscript = 0x2001,   // '[' inside brackets met further right
  AccessCloseSubscript = 0x4001,  // ']'
  AccessConstantIndex = 0x8001,   // '[', an optional sign, a decimal or 0x number, ']'
};
int ClassifyAccessOperator(std::string_view text, std::size_t position, int depth);

enum : int {
  PickExpression = 0,     // a '[' or ']' under the cursor belongs to the expression
  PickBracketInside = 1,  // a bracket under the cursor picks what it encloses
  PickInteractive = 2,    // the user widens the pick and chooses what to do with it
};

// The expression around position in the line (modes 0 and 1): on an
// identifier, the chain of names, '.', "->" and subscripts it belongs to
// (at most one constant index outside nested brackets); on a bracket, the
// text to its partner. None when there is nothing to pick.
std::optional<std::string> PickExpressionAt(std::string_view line, std::size_t position, int mode);

// The code cursor's pick in source view: 1 and the text in out, else 0 and
// out empty. Mode 2 runs the interactive pick, in which the user widens the
// selection (Right, Ctrl+D) or narrows it (Left, Ctrl+S) and then inspects
// it (F6, I, Tab; F8, V, Ctrl+V), watches it (F7, W, Ctrl+W), accepts it
// into out (F9, G, Enter, Ctrl+G) or keeps it as a function-key string (F1
// to F5, F10); Esc ends it. Whatever is inspected, watched or accepted also
// becomes the first function-key string.
int PickWordFromSource(std::string& out, int mode);

// The field of the cursor's instruction row that starts at DisasmPickColumn:
// the address, the instruction word, or the mnemonic with its operands
// (blanks, highlighted notes and a ';' comment left out). 1 and the text, or
// 0 with a beep.
int GetOperandAtCursor(std::string& out);

// The disassembly row's column the pick starts at: 0 address, 9 instruction
// word, 21 mnemonic; a key cycles it.
inline constexpr std::uint16_t kPickAddressColumn = 0;
inline constexpr std::uint16_t kPickWordColumn = 9;
inline constexpr std::uint16_t kPickMnemonicColumn = 21;
extern std::uint16_t DisasmPickColumn;
void CycleDisasmPickColumn();

// What the code cursor stands on: the source pick (mode 0) or the operand.
std::string WordAtCodeCursor();

}  // namespace melotax
