// The run keys of the line editor (go, go and return, trace, step), the
// break-key action and Esc while the target runs, bound to run control.
#pragma once

namespace melotax {

void InstallRunKeys();

}  // namespace melotax
