#pragma once
// The colour dialog: per window kind the background, the text and the code
// window's line-number colour, chosen with red, green and blue scroll bars
// over a live sample. OK writes them into the window settings (which the
// project file keeps with the layout); Cancel leaves everything as it was.
#include "ui/framework/window.h"

namespace melotax::ui {

void RunColourDialog(win::Window& parent);

}  // namespace melotax::ui
