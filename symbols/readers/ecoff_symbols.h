// The MIPS ECOFF symbolic information: file descriptors, local symbols with
// their auxiliary type information, the packed line numbers of the
// procedures, and the external symbols.
#pragma once

#include "symbols/readers/coff_layout.h"
#include "symbols/readers/load_context.h"
#include "symbols/readers/object_file.h"

namespace melotax {

// Reads the symbolic header at the file header's symbol offset. Throws
// LoadFailure at the first fault; what was stored before stays.
void ReadEcoffSymbols(LoadContext& ctx, const ObjectFile& file, const coff::Layout& layout);

}  // namespace melotax
