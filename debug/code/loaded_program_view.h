// What the code pane shows once L has loaded a program.
#pragma once

#include "debug/code/code_pane_services.h"

namespace melotax {

// Fills the load command's view hooks: the program's directory becomes the
// first place its sources are looked for; a program with line information is
// shown in source at the PC's line (main's when the PC lies outside the
// sources), any other, and a failed load, in disassembly at the address.
void InstallLoadedProgramView(CodePaneServices& services);

}  // namespace melotax
