// Watches, inspection and the locals list put into the debugger: the W, Y
// and INS commands, the code window's watch and inspect keys, and the
// emptying of the watches by INIT and by a program load.
#pragma once

namespace melotax {

void InstallWatch();

}  // namespace melotax
