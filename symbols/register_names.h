// Register names the evaluator accepts after '_': R0-R31, PC, HI, LO and the
// two-letter ABI names.
#pragma once

#include <optional>
#include <string_view>

namespace melotax {

// Register numbers: 0-31 general registers, then these.
constexpr unsigned kRegisterPc = 32, kRegisterHi = 33, kRegisterLo = 34;

std::optional<unsigned> RegisterNumberByName(std::string_view name);   // R0-R31, PC, HI, LO
std::optional<unsigned> RegisterNumberByAbiName(std::string_view name);  // a0, sp, ra, ...

}  // namespace melotax
