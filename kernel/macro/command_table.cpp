/*
 * Maps a command or statement code to the function that runs it, through two tables indexed by the
 * code's distance from the first code of its range. The command table can change: it starts with
 * the unsupported answer in each slot, takes the kernel's own bindings, and later accepts handlers
 * through SetCommandHandler, directly or by way of InstallCommands. The statement table is
 * constant and is read through StatementFor, which answers null where no statement is bound.
 */
#include "kernel/macro/command_table.h"

#include "kernel/macro/block_statements.h"
#include "kernel/macro/macro_statements.h"
#include "kernel/services/option_command.h"

namespace melotax {

namespace {

// The commands this kernel carries itself; every other slot answers as an
// unsupported command unless a subsystem installs a handler.
constexpr CommandBinding kKernelCommands[] = {
    {CommandCode::Prompt, PromptCommand},   {CommandCode::Exit, ExitCommand},
    {CommandCode::Option, OptionCommand},   {CommandCode::Help, HelpCommand},
    {CommandCode::Shell, ShellCommand},     {CommandCode::Reserved, ReservedCommand},
    {CommandCode::Version, VersionCommand}, {CommandCode::Fs, UnsupportedCommand},
    {CommandCode::Radix, RadixCommand},     {CommandCode::Mem, MemCommand},
    {CommandCode::Time, TimeCommand},
};

// The code must be Assemble or above, as a lower one would wrap to a huge index. Prompt is 0xA2 -
// 0xA0 = slot 2, and Unknown is 0xFF - 0xA0 = slot 95, the last of the 96.
std::size_t SlotOf(CommandCode code) { return CodeByte(code) - CodeByte(kFirstCommandCode); }

std::array<CommandHandler, kCommandHandlerCount> BuildCommandHandlers() {
  std::array<CommandHandler, kCommandHandlerCount> table{};
  // Filling first leaves no null slot, so a caller can run the handler without testing it.
  table.fill(UnsupportedCommand);
  for (const CommandBinding& binding : kKernelCommands) table[SlotOf(binding.code)] = binding.handler;
  return table;
}

constexpr CommandBinding kStatements[] = {
    {CommandCode::While, [] { WhileForStatement(BlockWhile); }},
    {CommandCode::DoWhile, DoWhileStatement},
    {CommandCode::Repeat, RepeatStatement},
    {CommandCode::If, IfStatement},
    {CommandCode::Else, ElseStatement},
    {CommandCode::ElseIf, SkipElsePart},
    {CommandCode::For, [] { WhileForStatement(BlockFor); }},
    {CommandCode::Kill, KillStatement},
    {CommandCode::Mlist, MlistStatement},
    {CommandCode::Break, BreakStatement},
    {CommandCode::Symbol, SymbolStatementByName},
    {CommandCode::Wait, WaitStatement},
    {CommandCode::Sall, SallStatement},
    {CommandCode::Lall, LallStatement},
    {CommandCode::Printf, PrintfStatement},
    {CommandCode::Comment, CommentStatement},
    {CommandCode::List, ListStatement},
    {CommandCode::Nlist, NlistStatement},
    {CommandCode::Bel, BelStatement},
    {CommandCode::Home, HomeStatement},
    {CommandCode::Locate, LocateStatement},
    {CommandCode::Cls, ClsStatement},
    {CommandCode::AppendOutputCopy, AppendOutputCopyStatement},
    {CommandCode::NewOutputCopy, NewOutputCopyStatement},
    {CommandCode::StatementFile, StatementFileStatement},
};

using StatementTable = std::array<StatementHandler, CodeByte(kLastStatementCode) - CodeByte(kFirstStatementCode) + 1>;

std::size_t StatementSlotOf(CommandCode code) { return CodeByte(code) - CodeByte(kFirstStatementCode); }

const StatementTable statements = [] {
  // Starts with null pointers, so gaps in the codes, such as 0x8D, stay null.
  StatementTable table{};
  for (const CommandBinding& binding : kStatements) table[StatementSlotOf(binding.code)] = binding.handler;
  return table;
}();

}  // namespace

std::array<CommandHandler, kCommandHandlerCount> CommandHandlers = BuildCommandHandlers();

CommandHandler& CommandHandlerFor(CommandCode code) { return CommandHandlers[SlotOf(code)]; }

void SetCommandHandler(CommandCode code, CommandHandler handler) {
  // Nameless and the statement codes have no slot here and are ignored.
  if (CodeByte(code) >= CodeByte(kFirstCommandCode)) CommandHandlerFor(code) = handler ? handler : UnsupportedCommand;
}

void InstallCommands(std::span<const CommandBinding> bindings) {
  for (const CommandBinding& binding : bindings) SetCommandHandler(binding.code, binding.handler);
}

StatementHandler StatementFor(CommandCode code) {
  // The range test comes first because the slot is only valid between While and StatementFile.
  return IsStatementCode(code) ? statements[StatementSlotOf(code)] : nullptr;
}

}  // namespace melotax
