// Version 1 DWARF debug information of an ELF program: the .debug entries
// with the .line tables, and the source-info line tables of the toolchains
// that write .debug_srcinfo and .debug_sfnames.
#pragma once

#include "symbols/readers/dwarf2_reader.h"

namespace melotax {

// Both throw LoadFailure (format or no room) at the first fault; whatever was
// stored before stays in the database. The info reader notes the units'
// compilation directories for the source-info lines (-XGX).
void ReadDwarf1Info(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                    UnitDirectories& directories);
void ReadSrcInfoLines(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                      const UnitDirectories& directories);

}  // namespace melotax
