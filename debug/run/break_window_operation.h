// What the break window asks of the breakpoint table (core command 0x8300).
#pragma once

namespace melotax {

// GuiRequest w0: the break window's line n (1-based, low byte) and the
// operation (bits 12-15): 0 enable or disable entry n, 0x4000 delete it,
// 0x8000 delete all, 0x2000 none (the list changed elsewhere; n stays in w0
// for the window's refresh). Line n = count + 1 is the window's separator;
// lines after it belong to the hardware breaks, which this system lacks.
// The link's refusals leave the entry as it was and show on the status line.
// Then the break window refreshes (request 7) and the code pane is redrawn.
void BreakWindowOperation();

}  // namespace melotax
