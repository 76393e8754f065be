// The gallery program as the MIPS compiler built it (tests/symbols/programs/
// gallery): the model of gallery_program.h with the compiled program's own
// addresses, frame offsets, lines, member offsets and sections, taken from
// its ELF file and its DWARF 2 load. The format writers turn it into files
// that run on the board like the compiled program.
#pragma once

#include "symbols/database/symbol_db.h"
#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

// dwarf2 holds the ELF file's load with its DWARF 2 information. Frame
// offsets count, as there, from the stack pointer the function's caller had.
Program CompiledGallery(SymbolDb& dwarf2, const Bytes& elf, bool little);

// The program with its frame offsets counted from the function's own stack
// pointer (after its prologue), where the call-stack walk takes the frame
// base for the toolchains that count from there.
Program FramesFromOwnStack(Program program);

// The allocated sections of an ELF file, with their contents.
std::vector<Section> ElfAllocatedSections(const Bytes& elf, bool little);

}  // namespace melotax::testing::formats
