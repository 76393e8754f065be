// A frame of the back-trace window shown in the code window.
#pragma once

namespace melotax {

// The back-trace line: a blank, the file name in 12 columns, ':', the line
// number in 4, " : ", the address in 8 hexadecimal digits and the function.
// In source view and with a file, the file is shown around the line (which
// stands a third down the pane, the cursor on it); otherwise, or without a
// file, the disassembly from the address with the cursor on the first row.
void ShowBacktraceFrame(const char* line);

}  // namespace melotax
