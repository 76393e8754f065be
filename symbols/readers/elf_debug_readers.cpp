// The readers of the debug formats an ELF program may carry besides DWARF 2.
#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/elf_loader.h"
#include "symbols/readers/vdebug_reader.h"

namespace melotax {

ElfDebugReaders::ElfDebugReaders()
    : dwarf1Info(ReadDwarf1Info),
      vdebugInfo([](LoadContext& ctx, const ObjectFile& file, const ElfSections& sections, UnitDirectories&) {
        ReadVdebugInfo(ctx, file, sections);
      }),
      vdebugLines([](LoadContext& ctx, const ObjectFile& file, const ElfSections& sections, UnitDirectories&) {
        ReadVdebugLines(ctx, file, sections);
      }),
      srcInfoLines(ReadSrcInfoLines) {}

}  // namespace melotax
