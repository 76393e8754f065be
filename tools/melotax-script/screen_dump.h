// Text of the TextScreen's panes as melotax-script prints them.
#pragma once

#include <string>

namespace melotax {

// Rows first to last (exclusive), blanks and NULs at the right trimmed,
// blank rows at the top dropped; with attributes, each row is followed by
// a line of its attribute bytes in hexadecimal.
std::string DumpRows(int first, int last, bool attributes);

// The code pane's rows, each behind a mark for the bar it carries: 'P' the
// PC bar, 'B' a breakpoint row, 'M' the marker bar of the view history,
// 'C' the current-line bar, ' ' none; blank rows at the top kept.
std::string DumpCodeRowsWithMarks(int first, int last);

}  // namespace melotax
