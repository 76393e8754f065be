// The local window's lines: every variable visible at the PC, each a root
// line that can open like a watch. The expansions and the window position of
// the last five scopes are remembered, so switching to another function and
// back restores what was open. Built on either side of the command task:
// nothing is printed, the target is never waited for.
#pragma once

#include <string>

namespace melotax {

// Builds the list for the scope at the PC; topLine and cursorLine carry the
// window's position in and the remembered one out when the scope changed.
// Returns the line count; none while the target runs.
int BuildLocalsList(int& topLine, int& cursorLine);
// Line n; for n with bit 15 set, the expression of node n & 0x7FFF.
std::string GetLocalsLine(int n);
// Set false: node n's flags. Set true: opens or closes node n (1 when it did).
int LocalsNodeExpand(bool set, int n);
// Forgets the remembered scopes (a new program).
void ForgetLocalsMemory();

}  // namespace melotax
