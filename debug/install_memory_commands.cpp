#include "debug/install_memory_commands.h"

#include "debug/memory/memory_block_commands.h"
#include "debug/memory/memory_dump.h"
#include "debug/memory/memory_edit.h"
#include "debug/memory/port_commands.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/subsystem_hooks.h"

namespace melotax {

namespace {

constexpr CommandBinding kMemoryCommands[] = {
    {CommandCode::Dump, DumpCommand},       {CommandCode::Search, SearchCommand},
    {CommandCode::Fill, FillCommand},       {CommandCode::HexCalc, HexCalcCommand},
    {CommandCode::Move, MoveCommand},       {CommandCode::PortIn, PortInCommand},
    {CommandCode::PortOut, PortOutCommand}, {CommandCode::EditMemory, EditMemoryCommand},
    {CommandCode::Compare, CompareCommand},
};

}  // namespace

void InstallMemoryCommands() {
  InstallCommands(kMemoryCommands);
  // Line down at the end of the command pane goes on with the last dump until
  // a key is typed or another statement runs.
  Hooks.BeginStatement.Add([] { DumpPaging = false; });
  KeyHooks.AfterKeyWait.Add([] { DumpPaging = false; });
  KeyHooks.CanContinueListing = [] { return DumpPaging; };
  KeyHooks.ContinueListing = ContinueDump;
}

}  // namespace melotax
