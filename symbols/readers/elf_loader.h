// Loading a 32-bit MIPS ELF executable: its sections into target memory, its
// symbol table into the global symbols, then its debug information.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "symbols/readers/load_context.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"

namespace melotax {

// A section found by the scan: file offset and size (size 0 = absent).
struct SectionRef {
  uint32_t offset = 0;
  uint32_t size = 0;
  bool present = false;
};

struct ElfSections {
  SectionRef strtab, symtab, dwarf1, line, srcinfo, sfnames;
  SectionRef debugInfo, debugAbbrev, debugLoc, debugLine, debugStr, vdbstrtab;
  uint32_t symbolCount = 0;
  uint8_t dwarfFlags = 0;  // bit 0: .debug_line; bit 1: .debug_info, .debug_abbrev or .debug_loc
  bool vdebug = false;     // the records in dwarf1 are a .vdebug section
};

// Compilation directories by statement-list offset, for module names with
// their full paths: the debug readers note them, the line readers use them.
using UnitDirectories = std::map<uint32_t, std::string>;

struct SegmentMapEntry {
  uint32_t virtualAddress, physicalAddress, size;
};

// Readers of the other debug formats an ELF program may carry; each throws
// LoadFailure at its first fault, as the DWARF 2 reader does. An empty one
// leaves that information out.
using ElfDebugReader = std::function<void(LoadContext&, const ObjectFile&, const ElfSections&, UnitDirectories&)>;
struct ElfDebugReaders {
  ElfDebugReaders();            // the readers of each format
  ElfDebugReader dwarf1Info;    // .debug (with .line)
  ElfDebugReader vdebugInfo;    // .vdebug
  ElfDebugReader vdebugLines;   // .vline
  ElfDebugReader srcInfoLines;  // .debug_srcinfo with .debug_sfnames (-XG, -XD)
};

struct ElfLoadFlags {
  bool withSymbols = true;  // clear for the code-only form
  const ElfDebugReaders* readers = nullptr;
};

// Loads the ELF image; the result says what failed, if anything.
LoadResult LoadElfImage(LoadContext& ctx, const std::string& name, std::vector<uint8_t> bytes, ElfLoadFlags flags);

// Address translation of the GNU toolchain's programs through their segment map.
uint32_t PhysicalFromVirtual(const std::vector<SegmentMapEntry>& map, uint32_t address);

}  // namespace melotax
