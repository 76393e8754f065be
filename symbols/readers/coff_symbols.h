// The COFF symbol table: files, global and static symbols, functions with
// their blocks, parameters and locals, structure, union and enumeration
// tags, typedefs, and the line numbers of each function.
#pragma once

#include "symbols/readers/coff_layout.h"
#include "symbols/readers/load_context.h"
#include "symbols/readers/object_file.h"

namespace melotax {

// Throws LoadFailure at the first fault; what was stored before stays.
void ReadCoffSymbols(LoadContext& ctx, const ObjectFile& file, const coff::Layout& layout);

}  // namespace melotax
