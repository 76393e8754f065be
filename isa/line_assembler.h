// One line of MIPS assembly to one instruction word, over the shared instruction table.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace melotax {

// Evaluates a numeric operand in the command syntax (current radix, symbols);
// empty when the text is not a valid number.
using OperandEvaluator = std::function<std::optional<std::uint32_t>(std::string_view)>;

// Operand text split into its layout ('R', 'I' and punctuation) and the operand values.
struct ParsedOperands {
  std::string layoutText;
  int count = 0;
  std::uint32_t value[4] = {};
};

// Tokenizes operand text into at most nine layout characters. A '(' that follows neither a
// register nor a number (and is not the first token) gets an offset 0 before it, so
// "r2,(r3)" reads as "r2,0(r3)". Empty on a token that is neither a register, punctuation
// nor a number the evaluator accepts.
std::optional<ParsedOperands> TokenizeOperands(std::string_view text, const OperandEvaluator& evaluate);

// Assembles "MNEMONIC operands" for the instruction at `address` (branch and jump targets
// count from it). Empty when the mnemonic is unknown, no row has the operands' layout, or an
// operand does not fit its field.
std::optional<std::uint32_t> AssembleLine(std::string_view text, std::uint32_t address,
                                          const OperandEvaluator& evaluate);

}  // namespace melotax
