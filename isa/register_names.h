// Register names the evaluator accepts after '_': R0-R31, PC, HI, LO and the
// two-letter ABI names.
#pragma once

#include <optional>
#include <string_view>

namespace melotax {

// Register numbers: 0-31 general registers, then these.
constexpr unsigned kRegisterPc = 32, kRegisterHi = 33, kRegisterLo = 34;

std::optional<unsigned> RegisterNumberByName(std::string_view name);  // R0-R31, PC, HI, LO
// The two-letter names v0, v1, a0-a3, t0-t7, s0-s7, t8, t9, k0, k1, gp, sp, fp, ra
// (registers 2-31; case ignored), as the line assembler takes them too.
std::optional<unsigned> RegisterNumberByAliasName(std::string_view name);
// Those, and at (1) and s8 (30).
std::optional<unsigned> RegisterNumberByAbiName(std::string_view name);

}  // namespace melotax
