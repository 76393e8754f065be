#pragma once
// Dialogs open centred over the main frame, clamped to the screen.
#include <windows.h>

namespace melotax::ui {

void CenterWindowOnFrame(HWND window);

}  // namespace melotax::ui
