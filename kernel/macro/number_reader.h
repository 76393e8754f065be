// The plain reader of numeric arguments, used while no expression evaluator
// is installed: numbers and constant arithmetic in the numeric command syntax,
// without names, registers or target memory.
#pragma once

#include <cstdint>

namespace melotax {

// Reads an expression at text: numbers in Radix (a digit first; "0x" hexadecimal;
// prefixes '$' hexadecimal, '@' binary, '\' octal, '_' decimal; a trailing 'L'
// is ignored), character constants 'c', parentheses, the prefix operators
// ! ~ - + and the binary operators of C from * / % down to ||. Stops at the
// first character that cannot continue the expression and reports it in *end.
// Errors (no operand, a bad digit, division by zero) set ErrorFlag to 1.
std::uint32_t ReadPlainNumber(const char* text, const char** end);

}  // namespace melotax
