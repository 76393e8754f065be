// Mouse clicks in a code window, at the cell the window left in ClickCell.
#pragma once

namespace melotax {

// A click: in the command pane it takes the keys back to the command line;
// in the code pane it gives the code window the keys and, on the text of a
// source row, moves the current-line bar there; on a row's line-number
// prefix (source) or its address and word (disassembly, columns 0 to 7) it
// toggles the row's breakpoint; on the rest of a disassembly row it moves
// the code cursor to the row.
void ClickAtCell();
// A double click on the code cursor's cell in source view inspects the word
// under it, as the inspect key does.
void DoubleClickAtCell();

}  // namespace melotax
