// Puts TD, the event stand-ins (BH, EV, ENV, code 232) and NC into the
// command kernel's handler table.
#pragma once

namespace melotax {

void InstallTraceCommands();

}  // namespace melotax
