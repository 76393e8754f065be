// A program model as an ELF executable that carries other debug sections:
// its sections, an ELF symbol table of its functions and variables, and the
// given debug sections (DWARF 1, VDEBUG, source-info tables).
#pragma once

#include "tests/symbols/elf_writer.h"
#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

Bytes WriteElf(const Program& program, const std::vector<ElfSection>& debugSections);

}  // namespace melotax::testing::formats
