/*
 * Connects the call-stack functions to the command table, the evaluator's target hooks and the run
 * hooks. Memory reads by the evaluator go through the reader that was there before, then through
 * CoverArgumentArea.
 */
#include "debug/install_call_stack.h"

#include <cstdint>

#include "debug/run/run_hooks.h"
#include "debug/stack/backtrace.h"
#include "kernel/macro/command_table.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

void InstallCallStack() {
  SetCommandHandler(CommandCode::Backtrace, BacktraceCommand);
  // The capture keeps the earlier reader, so that one must be installed first, and a second
  // install would wrap this one again. A failed read returns before the buffer is touched further.
  EvalTargetHooks.readTarget = [read = EvalTargetHooks.readTarget](std::uint32_t address, std::uint8_t* out,
                                                                   std::uint32_t count) {
    if (!read(address, out, count)) return false;
    CoverArgumentArea(address, out, count);
    return true;
  };
  EvalTargetHooks.findActiveFrame = [](std::uint32_t address) { return FindActiveFrame(address); };
  EvalTargetHooks.frameRegister = [](unsigned n) { return Backtrace().FrameRegister(n); };
  EvalTargetHooks.savedRegisterSlot = [](unsigned n) { return Backtrace().SavedRegisterSlot(n); };
  EvalTargetHooks.frameArgumentWord = [](unsigned n) { return FrameArgumentWord(n); };
  RunHooks.PrintBackTraceLine = PrintStopBacktraceLine;
  RunHooks.FindCallerReturn = CallerReturnAddress;
}

}  // namespace melotax
