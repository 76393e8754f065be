// What the code window's keys and clicks do to the line under the code
// cursor: find its address, run to it, toggle its breakpoint.
#pragma once

#include <cstdint>

namespace melotax {

// The address of the cursor's line; only while the code window has the
// keys. Disassembly: the cursor row's instruction (a label or source row has
// none). Source: the line's first address; with exact, none unless the line
// itself has code (not a later one); without beep, none either for a line
// whose code lies in more than one place. With beep every refusal beeps.
bool GetCursorLineAddress(std::uint32_t& address, bool exact, bool beep);

// The breakpoint key (F9) and a click on a row's prefix: deletes the
// breakpoint at the cursor line's address or sets one there, marks the row
// and tells the break window (request 7).
void ToggleBreakpointAtCursor();

// The go-to-cursor key (F7): runs the target to the cursor line's address
// and shows where it stopped.
void GoToCursor();

}  // namespace melotax
