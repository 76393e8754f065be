#include "debug/install_memory_commands.h"

#include "access/target_memory.h"
#include "debug/images/image_files.h"
#include "debug/memory/memory_block_commands.h"
#include "debug/memory/memory_dump.h"
#include "debug/memory/memory_edit.h"
#include "debug/memory/port_commands.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

constexpr CommandBinding kMemoryCommands[] = {
    {CommandCode::Dump, DumpCommand},         {CommandCode::Search, SearchCommand},
    {CommandCode::Fill, FillCommand},         {CommandCode::HexCalc, HexCalcCommand},
    {CommandCode::Move, MoveCommand},         {CommandCode::PortIn, PortInCommand},
    {CommandCode::PortOut, PortOutCommand},   {CommandCode::EditMemory, EditMemoryCommand},
    {CommandCode::Compare, CompareCommand},   {CommandCode::WriteFile, WriteFileCommand},
    {CommandCode::ReadFile, ReadFileCommand},
};

// The memory window's edit: the value list at w0 in the window's unit (w2, an
// index into "BWDSLTA"; characters are written as bytes) and radix (w1); w3
// receives how far the address advanced.
void EditFromMemoryWindow() {
  GuiRequestParams& p = GuiRequest.params;
  const std::uint8_t savedSize = SizeSuffix;
  constexpr std::uint32_t kCharacterUnit = 6;
  SizeSuffix = static_cast<std::uint8_t>(p.w[2] < kCharacterUnit ? kMemoryWindowUnitLetters[p.w[2]] : 'B');
  Radix = p.w[1] == 10 ? 10 : 16;
  const std::uint32_t start = p.w[0];
  p.w[3] = WriteValueList(start) - start;
  SizeSuffix = savedSize;
}

}  // namespace

void InstallMemoryCommands() {
  InstallCommands(kMemoryCommands);
  SetCoreCallOperation(CoreCallKind::EditMemoryWindow, EditFromMemoryWindow);
  // Line down at the end of the command pane goes on with the last dump until
  // a key is typed or another statement runs (InstallPagedListings).
  // A map error belongs to the statement that met it; left over, it would keep
  // the next run from starting.
  Hooks.BeginStatement.Add("memory commands", [] {
    DumpPaging = false;
    MemoryErrorCode = 0;
  });
  KeyHooks.AfterKeyWait.Add("memory dump", [] { DumpPaging = false; });
}

}  // namespace melotax
