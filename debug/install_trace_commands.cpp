#include "debug/install_trace_commands.h"

#include "debug/run/run_hooks.h"
#include "debug/trace/event_commands.h"
#include "debug/trace/trace_display.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {

namespace {

constexpr CommandBinding kTraceCommands[] = {
    {CommandCode::Bh, BhCommand},   {CommandCode::TraceDisplay, TraceDisplayCommand},
    {CommandCode::Ev, EvCommand},   {CommandCode::Code232, Code232Command},
    {CommandCode::Env, EnvCommand}, {CommandCode::Nc, NcCommand},
};

}  // namespace

void InstallTraceCommands() {
  InstallCommands(kTraceCommands);
  // The trace display's pages continue only until another statement runs.
  Hooks.BeginStatement.Add("trace display", [] { TraceDisplayActive = 0; });
  // Runs record the trace while the trace history is on; TS and TG switch
  // the recording only then.
  RunHooks.TraceRecordingEnabled = [] { return (HistoryFlags & HistoryTraceOff) == 0; };
  RunHooks.StartTraceRecording = StartTraceRecording;
  RunHooks.StopTraceRecording = StopTraceRecording;
}

}  // namespace melotax
