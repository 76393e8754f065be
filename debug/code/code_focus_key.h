// The key that moves the keyboard between the command line and the code
// window's cursor.
#pragma once

namespace melotax {

void InstallCodeFocusKey();

}  // namespace melotax
