#pragma once
// The code window's jump: a line number of the shown source file, or an
// address in disassembly. True when OK moved the code view.
#include "ui/framework/window.h"

namespace melotax::ui {

bool RunCodeLineDialog(win::Window& codeWindow);

}  // namespace melotax::ui
