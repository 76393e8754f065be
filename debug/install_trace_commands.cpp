#include "debug/install_trace_commands.h"

#include <cstdint>

#include "debug/trace/event_commands.h"
#include "debug/trace/trace_display.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {

namespace {

struct CommandEntry {
  std::uint8_t code;
  CommandHandler handler;
};

constexpr CommandEntry kTraceCommands[] = {
    {0xC0, BhCommand},      {0xC2, TraceDisplayCommand}, {0xE6, EvCommand},
    {0xE8, Code232Command}, {0xE9, EnvCommand},          {0xEA, NcCommand},
};

}  // namespace

void InstallTraceCommands() {
  for (const CommandEntry& entry : kTraceCommands) SetCommandHandler(entry.code, entry.handler);
  // The trace display's pages continue only until another statement runs.
  Hooks.BeginStatement = [previous = Hooks.BeginStatement] {
    previous();
    TraceDisplayActive = 0;
  };
  KeyHooks.ContinueListing = [can = KeyHooks.CanContinueListing, previous = KeyHooks.ContinueListing] {
    if (can())
      previous();
    else
      ContinueTraceDisplay();
  };
  KeyHooks.CanContinueListing = [previous = KeyHooks.CanContinueListing] {
    return previous() || TraceDisplayActive != 0;
  };
}

}  // namespace melotax
