// Compares our disassembly text with GNU objdump's for the same word.
#pragma once

#include <cstdint>
#include <string>

#include "isa/instruction_table.h"

namespace melotax::test {

// The objdump machine (for -m mips:<machine>) that knows a row's instruction.
std::string ObjdumpMachineFor(const InstructionRow& row);

// Whether our text and objdump's say the same for the word, after normalising the syntax
// and allowing only the intended differences.
bool AgreesWithObjdump(const std::string& ours, const std::string& theirs, std::uint32_t word);

}  // namespace melotax::test
