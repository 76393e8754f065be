// The code pane over the connected target: instruction words through the
// memory layer, the PC of the register image, the configuration's memory
// map and the program's symbol database.
#pragma once

namespace melotax {

void InstallTargetCodePane();

}  // namespace melotax
