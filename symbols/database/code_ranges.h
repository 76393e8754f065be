// The code range around an address as the code windows' locks see it: the
// source file, or the function, that holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "symbols/database/symbol_db.h"

namespace melotax {

struct CodeRange {
  uint32_t start = 0;
  uint32_t length = 0;  // the range holds start .. start + length - 1
  std::string name;     // the file or the function
};

// The source file whose code holds the address, as the line look-ups see a
// file's code (from its lowest line address over its address span).
std::optional<CodeRange> ModuleCodeRange(const SymbolDb& db, uint32_t address);

// The function holding the address: the nearer of the closest global symbol
// at or below it and the function scope containing it. The range runs to the
// next global symbol; behind the last one it is 0x400 bytes long.
std::optional<CodeRange> FunctionCodeRange(SymbolDb& db, uint32_t address);

// The file name of module n (1-based), cut to its base name when module
// names keep their directory (-XGX); empty for no such module.
std::string SourceFileNameByIndex(const SymbolDb& db, uint32_t module);

}  // namespace melotax
