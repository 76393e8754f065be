// Calls from breakpoints and run control into parts that sit beside them (the
// code view, the register display, the call-stack walker, the system-call
// service, trace recording, the watch list). The code view's are served by
// the kernel's code pane; the others do nothing until their owner installs a
// function.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "debug/run/run_symbols.h"

namespace melotax {

struct RunControlHooks {
  // The code window after a stop: at the source line when one is given,
  // else in disassembly at the address.
  std::function<void(std::uint32_t address, const std::optional<SourcePosition>& line)> ShowStopPosition;
  std::function<void()> RefreshCodeWindow;
  std::function<void()> RemoveLineBar;
  std::function<void()> DrawLineBar;
  std::function<void()> RestorePaneTitles = [] {};
  std::function<void()> RefreshRegisterLines = [] {};
  // One back-trace line of the stop; false when none was printed.
  std::function<bool()> PrintBackTraceLine = [] { return false; };
  // The caller's return address found by the back-trace.
  std::function<std::optional<std::uint32_t>()> FindCallerReturn = [] { return std::optional<std::uint32_t>{}; };
  // A stop at the system-call entry: true when the call was served and the
  // target is to go on.
  std::function<bool()> ServeSystemCall = [] { return false; };
  // Trace recording of the history window.
  std::function<bool()> TraceRecordingEnabled = [] { return false; };
  std::function<void()> StartTraceRecording = [] {};
  std::function<void()> StopTraceRecording = [] {};
  std::function<void()> DeleteAllWatches = [] {};
  std::function<void()> SetNumericSyntax = [] {};
};

extern RunControlHooks RunHooks;

}  // namespace melotax
