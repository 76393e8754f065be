// The DWARF 2 debug information of an ELF program: compilation units,
// functions, blocks, variables and C types, and the line-number programs.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "symbols/readers/elf_loader.h"

namespace melotax {

// Compilation directories by statement-list offset, for module names with
// their full paths.
using Dwarf2Directories = std::map<uint32_t, std::string>;

// Both throw LoadFailure (format or no room) at the first fault; whatever was
// stored before stays in the database.
void ReadDwarf2Info(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                    Dwarf2Directories& directories);
void ReadDwarf2Lines(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                     const Dwarf2Directories& directories, const std::string& programDirectory);

}  // namespace melotax
