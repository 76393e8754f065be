#pragma once
// The tool-bar set-up: the palette of commands that may stand on the tool
// bar on the left, the tool bar's own list on the right, and buttons that
// add, remove and move entries or go back to the built-in layout. OK writes
// the list into ToolBarButtons; true then, and the caller rebuilds the bar.
#include "ui/framework/window.h"

namespace melotax::ui {

bool RunToolBarSetupDialog(win::Window& parent);

}  // namespace melotax::ui
