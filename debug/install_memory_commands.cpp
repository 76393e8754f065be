#include "install_memory_commands.h"

#include <cstdint>

#include "kernel/command_table.h"
#include "memory_block_commands.h"
#include "memory_dump.h"
#include "memory_edit.h"
#include "port_commands.h"

namespace melotax {

namespace {

struct CommandEntry {
  std::uint8_t code;
  CommandHandler handler;
};

constexpr CommandEntry kMemoryCommands[] = {
    {0xA3, DumpCommand},   {0xA5, SearchCommand}, {0xA6, FillCommand},    {0xA8, HexCalcCommand},
    {0xAB, MoveCommand},   {0xAC, PortInCommand}, {0xAD, PortOutCommand}, {0xB0, EditMemoryCommand},
    {0xB2, CompareCommand},
};

}  // namespace

void InstallMemoryCommands() {
  for (const CommandEntry& entry : kMemoryCommands) SetCommandHandler(entry.code, entry.handler);
}

}  // namespace melotax
