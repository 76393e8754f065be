// The code pane over the connected target: instruction words through the
// memory layer, the PC of the register image, the configuration's memory
// map and the program's symbol database.
#pragma once

namespace melotax {

class CodePaneServices;

// Installs the code pane once; returns its services, where the load command
// sets the program's directory and the breakpoint table its queries.
CodePaneServices& InstallTargetCodePane();

}  // namespace melotax
