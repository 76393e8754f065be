// Puts the code listing and assembler commands (A, U, UX, UPUSH, UPOP, UEND, V)
// into the command kernel's handler table.
#pragma once

#include <cstdint>

namespace melotax {

// Where the next A command starts without an address (stop reports set it too).
extern std::uint32_t AsmAddress;

void InstallCodeCommands();

}  // namespace melotax
