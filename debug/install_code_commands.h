// Puts the code listing and assembler commands (A, U, UX, UPUSH, UPOP, UEND, V)
// into the command kernel's handler table.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

// Where the next A command starts without an address (stop reports set it too).
extern std::uint32_t AsmAddress;

void InstallCodeCommands();

// One disassembly line for the code window: address, word and instruction text
// of the target's word there, with symbol notes from the symbol database.
std::string TargetDisasmLine(std::uint32_t address);

}  // namespace melotax
