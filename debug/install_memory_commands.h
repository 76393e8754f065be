// Puts the memory and port commands into the command kernel's handler table.
#pragma once

namespace melotax {

void InstallMemoryCommands();

}  // namespace melotax
