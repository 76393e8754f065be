// The GUI caret as the task places it. While the user sits at the prompt the
// caret is placed again at every key wait, which makes each placement the
// idle poll of a target that runs freely.
#pragma once

namespace melotax {

// Shows the GUI caret at the cell. Inside the task it then polls a free run;
// a stop it finds unwinds to the command loop, which reports it, so callers
// must hold no state across the call.
void SetGuiCaret(int column, int row);

}  // namespace melotax
