#pragma once
// The about box: the program's name, version and legal notice from its
// version resource.
#include "ui/framework/window.h"

namespace melotax::ui {

void RunAboutDialog(win::Window& parent);

}  // namespace melotax::ui
