// The call-stack walker put into the debugger: K, the stop report's
// back-trace line, the "@" target of G, the evaluator's ?n frame words and
// the frames of local variables.
#pragma once

namespace melotax {

void InstallCallStack();

}  // namespace melotax
