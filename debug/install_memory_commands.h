// Puts the memory, port and memory-image file commands into the command kernel's handler table.
#pragma once

namespace melotax {

void InstallMemoryCommands();

}  // namespace melotax
