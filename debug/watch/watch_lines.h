// The watch window's lines: one line per watch, and under an expanded
// watch the lines its value opens into. Built on either side of the command
// task: nothing is printed, the target is never waited for, and every line
// is built under its own error trap.
#pragma once

#include <string>

namespace melotax {

// Line n of the watch table alone: "%2d| " with the number n + 1 (the tree
// mark goes in column 4), then the value line; false when the value is not
// valid ("????").
bool FormatWatchEntry(std::string& line, int n);
// Builds the window's list; returns the line count (one line, message 125,
// while the target runs).
int BuildWatchList();
// Line n of the list; for n with bit 15 set, the expression of node n & 0x7FFF.
std::string GetWatchLine(int n);
// Set false: node n's flags. Set true: opens or closes node n (1 when it did).
int WatchNodeExpand(bool set, int n);
// Deleted watches take their expansions with them.
void ForgetWatchExpansions();

}  // namespace melotax
