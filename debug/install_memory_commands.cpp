#include "debug/install_memory_commands.h"

#include <cstdint>

#include "debug/memory/memory_block_commands.h"
#include "debug/memory/memory_dump.h"
#include "debug/memory/memory_edit.h"
#include "debug/memory/port_commands.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {

namespace {

struct CommandEntry {
  std::uint8_t code;
  CommandHandler handler;
};

// clang-format off
constexpr CommandEntry kMemoryCommands[] = {
    {0xA3, DumpCommand},   {0xA5, SearchCommand}, {0xA6, FillCommand},    {0xA8, HexCalcCommand},
    {0xAB, MoveCommand},   {0xAC, PortInCommand}, {0xAD, PortOutCommand}, {0xB0, EditMemoryCommand},
    {0xB2, CompareCommand},
};
// clang-format on

}  // namespace

void InstallMemoryCommands() {
  for (const CommandEntry& entry : kMemoryCommands) SetCommandHandler(entry.code, entry.handler);
  // Line down at the end of the command pane goes on with the last dump until
  // a key is typed or another statement runs; other listings come first.
  Hooks.BeginStatement = [previous = Hooks.BeginStatement] {
    previous();
    DumpPaging = false;
  };
  KeyHooks.AfterKeyWait = [previous = KeyHooks.AfterKeyWait] {
    previous();
    DumpPaging = false;
  };
  KeyHooks.ContinueListing = [can = KeyHooks.CanContinueListing, previous = KeyHooks.ContinueListing] {
    if (can())
      previous();
    else
      ContinueDump();
  };
  KeyHooks.CanContinueListing = [previous = KeyHooks.CanContinueListing] { return previous() || DumpPaging; };
}

}  // namespace melotax
