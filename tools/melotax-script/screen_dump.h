// Text of the TextScreen's panes as melotax-script prints them.
#pragma once

#include <string>

namespace melotax {

// Rows first to last (exclusive), blanks and NULs at the right trimmed,
// blank rows at the top dropped; with attributes, each row is followed by
// a line of its attribute bytes in hexadecimal.
std::string DumpRows(int first, int last, bool attributes);

}  // namespace melotax
