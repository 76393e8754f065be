/*
 * Turns two-character MIPS register names into register numbers with a linear search that ignores
 * case. The text may run on behind the name, so "sp+4" gives 29 while "spx" gives
 * kNoRegisterAlias.
 */
#include "register_alias.h"

#include <array>

#include "asm_text.h"

namespace melotax {
namespace {

struct Alias {
  // Two lower-case characters and the terminator; the input is lowered before it is compared.
  char name[3];
  unsigned number;
};

// ABI numbering: temporaries t0-t7 are 8-15, saved s0-s7 16-23, t8 and t9 24 and 25.
constexpr std::array<Alias, 30> kAliases = {{
    {"v0", 2},  {"v1", 3},  {"a0", 4},  {"a1", 5},  {"a2", 6},  {"a3", 7},
    {"t0", 8},  {"t1", 9},  {"t2", 10}, {"t3", 11}, {"t4", 12}, {"t5", 13},
    {"t6", 14}, {"t7", 15}, {"s0", 16}, {"s1", 17}, {"s2", 18}, {"s3", 19},
    {"s4", 20}, {"s5", 21}, {"s6", 22}, {"s7", 23}, {"t8", 24}, {"t9", 25},
    {"k0", 26}, {"k1", 27}, {"gp", 28}, {"sp", 29}, {"fp", 30}, {"ra", 31},
}};

}  // namespace

bool IsSymbolChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '\'';
}

unsigned LookupRegisterAlias(std::string_view text) {
  // The length is tested first, so text[2] is read only where it exists.
  if (text.size() < 2 || (text.size() > 2 && IsSymbolChar(text[2]))) return kNoRegisterAlias;
  for (const Alias& alias : kAliases) {
    if (LowerAscii(text[0]) == alias.name[0] && LowerAscii(text[1]) == alias.name[1]) return alias.number;
  }
  return kNoRegisterAlias;
}

}  // namespace melotax
