#include "kernel/macro/command_table.h"

#include "kernel/macro/block_statements.h"
#include "kernel/macro/macro_statements.h"
#include "kernel/services/option_command.h"

namespace melotax {

namespace {

struct CommandSlot {
  std::uint8_t code;
  CommandHandler handler;
};

// The commands this kernel carries itself; every other slot answers as an
// unsupported command until its subsystem installs a handler.
// clang-format off
constexpr CommandSlot kKernelCommands[] = {
    {0xA2, PromptCommand}, {0xAE, ExitCommand},   {0xB4, OptionCommand}, {0xB6, ShellCommand}, {0xB7, ReservedCommand},
    {0xBB, VersionCommand}, {0xC4, UnsupportedCommand}, {0xCC, RadixCommand}, {0xD0, MemCommand},
    {0xD2, TimeCommand},
};
// clang-format on

std::array<CommandHandler, kCommandHandlerCount> BuildCommandHandlers() {
  std::array<CommandHandler, kCommandHandlerCount> table{};
  table.fill(UnsupportedCommand);
  for (const CommandSlot& slot : kKernelCommands) table[slot.code - kFirstCommandCode] = slot.handler;
  return table;
}

struct StatementSlot {
  std::uint8_t code;
  StatementHandler handler;
};

constexpr StatementSlot kStatements[] = {
    {0x82, [] { WhileForStatement(BlockWhile); }},
    {0x83, DoWhileStatement},
    {0x84, RepeatStatement},
    {0x85, IfStatement},
    {0x86, ElseStatement},
    {0x87, SkipElsePart},
    {0x88, [] { WhileForStatement(BlockFor); }},
    {0x89, KillStatement},
    {0x8A, MlistStatement},
    {0x8B, BreakStatement},
    {0x8C, SymbolStatementByName},
    {0x8F, WaitStatement},
    {0x92, SallStatement},
    {0x93, LallStatement},
    {0x95, PrintfStatement},
    {0x96, CommentStatement},
    {0x97, ListStatement},
    {0x98, NlistStatement},
    {0x99, BelStatement},
    {0x9A, HomeStatement},
    {0x9B, LocateStatement},
    {0x9C, ClsStatement},
    {0x9D, AppendOutputCopyStatement},
    {0x9E, NewOutputCopyStatement},
    {0x9F, StatementFileStatement},
};

using StatementTable = std::array<StatementHandler, kLastStatementCode - kFirstStatementCode + 1>;

StatementTable BuildStatementTable() {
  StatementTable table{};
  for (const StatementSlot& slot : kStatements) table[slot.code - kFirstStatementCode] = slot.handler;
  return table;
}

StatementTable statements = BuildStatementTable();

}  // namespace

std::array<CommandHandler, kCommandHandlerCount> CommandHandlers = BuildCommandHandlers();

void SetCommandHandler(std::uint8_t code, CommandHandler handler) {
  if (code >= kFirstCommandCode) CommandHandlers[code - kFirstCommandCode] = handler ? handler : UnsupportedCommand;
}

StatementHandler StatementFor(std::uint8_t code) {
  if (code < kFirstStatementCode || code > kLastStatementCode) return nullptr;
  return statements[code - kFirstStatementCode];
}

void SetStatementHandler(std::uint8_t code, StatementHandler handler) {
  if (code >= kFirstStatementCode && code <= kLastStatementCode) statements[code - kFirstStatementCode] = handler;
}

}  // namespace melotax
