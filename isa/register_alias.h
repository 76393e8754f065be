// The two-letter MIPS ABI register names at the start of operand text, accepted on input only;
// the names themselves (isa/register_names.h) are shared with the evaluator.
#pragma once

#include <string_view>

namespace melotax {

// Returned by LookupRegisterAlias when the text does not start with a register name.
inline constexpr unsigned kNoRegisterAlias = 0xFFFF;

// A character that continues a symbol name: letter, digit, '_' or quote.
bool IsSymbolChar(char c);

// Register number 2-31 for a name at the start of `text` (v0, v1, a0-a3, t0-t7, s0-s7,
// t8, t9, k0, k1, gp, sp, fp, ra; case ignored), kNoRegisterAlias when the text does not
// start with one or the name runs on into further symbol characters.
unsigned LookupRegisterAlias(std::string_view text);

}  // namespace melotax
