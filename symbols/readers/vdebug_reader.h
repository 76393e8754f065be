// VDEBUG debug information of an ELF program: records in .vdebug with their
// names in .vdbstrtab, and line records in .vline.
//
// A record is a u16 kind, a u16 length (header included), a u16 that is not
// used and its attributes: a u16 code (0 to 44) and data whose length the code
// fixes. Fields are little-endian whatever the target's byte order. Besides
// the attributes every reader of the format knows, a member record gives its
// offset from the start of its structure in bits (code 4) and, for a bit
// field, its width in bits (code 29); an enumerator gives its value with code
// 4; a block-end record gives the block's range (codes 4 and 21).
#pragma once

#include "symbols/readers/elf_loader.h"

namespace melotax {

// Both throw LoadFailure (format or no room) at the first fault; whatever was
// stored before stays in the database.
void ReadVdebugInfo(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections);
void ReadVdebugLines(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections);

}  // namespace melotax
