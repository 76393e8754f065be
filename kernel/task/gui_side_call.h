// Core code that the task runs as the window side would: errors end as
// deferred errors instead of printed messages, nothing is posted or yielded,
// and what went wrong shows on the status line afterwards.
#pragma once

#include <functional>

namespace melotax {

// Runs body with InCmdTask cleared (and ForceGuiStackSwitch set, so Windows
// calls still take the window side's stack) under a nested error trap. A
// DeferredError it left becomes the status line's message and is cleared; a
// message window it left pushed is popped. Callable inside or outside the task.
void RunAsGuiSideCall(const std::function<void()>& body);

}  // namespace melotax
