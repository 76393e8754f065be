// Puts TD, the event stand-ins (BH, EV, ENV, code 232) and NC into the
// command kernel's handler table; a page-down at the end of the command pane
// goes on with the trace display.
#pragma once

namespace melotax {

void InstallTraceCommands();

}  // namespace melotax
