// COFF-family executables: the file header, the optional header, every
// section with contents into target memory, and the symbols: the COFF symbol
// table, or the MIPS ECOFF symbolic information for the -XG toolchain and for
// files that carry it in place of a symbol table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "symbols/readers/load_context.h"
#include "symbols/readers/load_result.h"

namespace melotax {

LoadResult ReadCoffFamily(LoadContext& ctx, const std::string& name, std::vector<uint8_t> bytes, bool withSymbols);

}  // namespace melotax
