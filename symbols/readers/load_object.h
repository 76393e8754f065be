// Opens a program file, tells ELF from the COFF family and runs its reader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "symbols/readers/coff_reader.h"
#include "symbols/readers/elf_loader.h"
#include "symbols/readers/load_context.h"
#include "symbols/readers/load_result.h"

namespace melotax {

// The reader of COFF and ECOFF programs is handed the file's bytes and
// whether symbols are wanted.
using CoffReader = std::function<LoadResult(LoadContext&, const std::string&, std::vector<uint8_t>, bool)>;

// The readers of the formats besides ELF and DWARF 2; a caller may put others in their place.
struct ObjectReaders {
  CoffReader coff = ReadCoffFamily;
  ElfDebugReaders elf;
};

// Loads the named file; withSymbols false loads the code only.
LoadResult LoadObjectFile(LoadContext& ctx, const std::string& name, bool withSymbols,
                          const ObjectReaders& readers = {});
// The same over bytes already in memory (the name gives the drive and directory).
LoadResult LoadObjectBytes(LoadContext& ctx, const std::string& name, std::vector<uint8_t> bytes, bool withSymbols,
                           const ObjectReaders& readers = {});

}  // namespace melotax
