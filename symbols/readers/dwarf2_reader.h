// The DWARF 2 debug information of an ELF program: compilation units,
// functions, blocks, variables and C types, and the line-number programs.
#pragma once

#include <cstdint>
#include <string>

#include "symbols/readers/elf_loader.h"

namespace melotax {

// Both throw LoadFailure (format or no room) at the first fault; whatever was
// stored before stays in the database.
void ReadDwarf2Info(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                    UnitDirectories& directories);
void ReadDwarf2Lines(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                     const UnitDirectories& directories, const std::string& programDirectory);

}  // namespace melotax
