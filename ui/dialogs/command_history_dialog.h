#pragma once
// The list of past command lines, or of the symbol names that match the word
// before the cursor, that the command task asks for (its history request).
// The task hands the lines over one per switch; the chosen line goes back
// into its edit text, Cancel leaves it none.
#include "ui/framework/window.h"

namespace melotax::ui {

void RunCommandHistoryDialog(win::Window& commandWindow);

}  // namespace melotax::ui
