#pragma once
// The option dialog: the execution mode and whether symbol names compare
// with case, as the OPTION command shows them. OK stores them, Cancel
// leaves them.
#include "ui/framework/window.h"

namespace melotax::ui {

void RunOptionDialog(win::Window& parent);

}  // namespace melotax::ui
