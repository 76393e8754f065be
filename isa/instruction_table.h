// The MIPS instruction table shared by the disassembler and the line assembler.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace melotax {

// Register file of a register operand (two bits per operand in a row's class byte).
enum class RegisterClass : std::uint8_t { General = 0, FloatingPoint = 1, Coprocessor = 2, Debug = 3 };

// Control-flow class kept in the low seven bits of a row's flags.
enum class ControlFlow : std::uint8_t {
  None = 0,
  Branch = 1,
  Jump = 2,
  JumpAndLink = 3,
  JumpRegister = 4,
  JumpAndLinkRegister = 5,
  ExceptionReturn = 6,
  BranchLikely = 7,
};

// Row flag: the 16-bit immediate is zero-extended instead of sign-extended.
inline constexpr std::uint8_t kUnsignedImmediateFlag = 0x80;

// Number of operand layouts; a layout is an index into OperandLayoutText.
inline constexpr int kOperandLayoutCount = 17;
// Operand kinds run from 1 to this.
inline constexpr int kOperandKindCount = 37;

// One instruction pattern: a word matches when (word & mask) == (match & mask).
struct InstructionRow {
  const char* mnemonic;          // upper case, at most 12 characters
  std::uint32_t match;           // values of the fixed bits
  std::uint32_t mask;            // which bits are fixed
  std::uint8_t kind;             // operand kind 1-37: which bit fields become operands
  std::uint8_t layout;           // operand layout 0-16: how the operands are written
  std::uint8_t registerClasses;  // two bits per register operand, first operand lowest
  std::uint8_t flags;            // control-flow class | kUnsignedImmediateFlag

  bool Matches(std::uint32_t word) const { return (word & mask) == (match & mask); }
  ControlFlow Flow() const { return static_cast<ControlFlow>(flags & 0x7F); }
  bool UnsignedImmediate() const { return (flags & kUnsignedImmediateFlag) != 0; }
  RegisterClass ClassOf(int registerOperand) const {
    return static_cast<RegisterClass>((registerClasses >> (2 * registerOperand)) & 3);
  }
};

// The 407 rows in first-match order: special cases stand before their general encodings.
std::span<const InstructionRow> InstructionTable();

// The operand text of a layout: 'R' a register, 'I' a number, the rest literal punctuation.
std::string_view OperandLayoutText(int layout);

// Index of the first row that matches the word, or -1.
int FindInstructionRow(std::uint32_t word);

}  // namespace melotax
