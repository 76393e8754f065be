/*
 * Turns register names into numbers without regard to case. Numbered names are parsed digit by
 * digit, while two-letter names are searched in a table whose index gives the number. The ABI
 * lookup tries its own two extra names and then falls back on that table.
 */
#include "isa/register_names.h"

#include <array>

#include "isa/asm_text.h"

namespace melotax {

namespace {
// Registers 2-31 in order of their numbers.
constexpr unsigned kFirstAliasRegister = 2;
// The position gives the number, so the order must stay: SP at index 27 is register 29.
constexpr std::array<std::string_view, 30> kAliasNames = {"V0", "V1", "A0", "A1", "A2", "A3", "T0", "T1", "T2", "T3",
                                                          "T4", "T5", "T6", "T7", "S0", "S1", "S2", "S3", "S4", "S5",
                                                          "S6", "S7", "T8", "T9", "K0", "K1", "GP", "SP", "FP", "RA"};
}  // namespace

std::optional<unsigned> RegisterNumberByName(std::string_view name) {
  if (EqualsNoCase(name, "PC")) return kRegisterPc;
  if (EqualsNoCase(name, "HI")) return kRegisterHi;
  if (EqualsNoCase(name, "LO")) return kRegisterLo;
  if (name.size() < 2 || name.size() > 3 || LowerAscii(name[0]) != 'r') return std::nullopt;
  unsigned n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + unsigned(c - '0');
  }
  // A leading zero is refused: R5 and R0 pass, R05 and R00 do not.
  if (name.size() == 3 && name[1] == '0') return std::nullopt;
  return n < 32 ? std::optional<unsigned>(n) : std::nullopt;
}

std::optional<unsigned> RegisterNumberByAliasName(std::string_view name) {
  if (name.size() != 2) return std::nullopt;
  for (unsigned i = 0; i < kAliasNames.size(); ++i)
    if (EqualsNoCase(name, kAliasNames[i])) return kFirstAliasRegister + i;
  return std::nullopt;
}

std::optional<unsigned> RegisterNumberByAbiName(std::string_view name) {
  if (EqualsNoCase(name, "AT")) return 1u;
  // Register 30 has two names; the table holds it as FP.
  if (EqualsNoCase(name, "S8")) return 30u;
  return RegisterNumberByAliasName(name);
}

}  // namespace melotax
