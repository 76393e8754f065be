#pragma once
// The source-file list that the command task asks for (its source-file
// request): the program's files in the task's order, the one shown
// preselected. The list position chosen goes back in the request, 0xFFFF
// for none (Cancel).
#include "ui/framework/window.h"

namespace melotax::ui {

void RunSourceFileDialog(win::Window& parent);

}  // namespace melotax::ui
