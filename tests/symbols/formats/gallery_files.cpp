/*
 * Hands the gallery model to one writer: those for COFF and ECOFF return whole files, while DWARF
 * 1 and VDEBUG yield debug sections that WriteElf puts beside the program's own.
 */
#include "tests/symbols/formats/gallery_files.h"

#include "tests/symbols/formats/coff_writer.h"
#include "tests/symbols/formats/dwarf1_writer.h"
#include "tests/symbols/formats/ecoff_writer.h"
#include "tests/symbols/formats/elf_program.h"
#include "tests/symbols/formats/gallery_program.h"
#include "tests/symbols/formats/vdebug_writer.h"

namespace melotax::testing::formats {

Bytes GalleryFile(Format format, bool little) {
  Program p = GalleryProgram(little);
  switch (format) {
    case Format::Coff:
      return WriteCoff(p);
    case Format::Ecoff:
      return WriteEcoff(p);
    case Format::Dwarf1: {
      Dwarf1Sections d = WriteDwarf1(p);
      // Type 1 is program data; flags and address stay 0 because debug sections aren't loaded into
      // memory.
      return WriteElf(p, {{".debug", 1, 0, 0, d.debug}, {".line", 1, 0, 0, d.line}});
    }
    case Format::Vdebug: {
      VdebugSections v = WriteVdebug(p);
      // The string section has type 3, the ELF string table type.
      return WriteElf(
          p, {{".vdebug", 1, 0, 0, v.records}, {".vdbstrtab", 3, 0, 0, v.strings}, {".vline", 1, 0, 0, v.lines}});
    }
  }
  // Reached only for a value outside the enumerators.
  return {};
}

uint8_t ToolchainFor(Format format) {
  return format == Format::Ecoff ? kToolchainGnu : format == Format::Vdebug ? kToolchainVdebug : kToolchainNone;
}

}  // namespace melotax::testing::formats
