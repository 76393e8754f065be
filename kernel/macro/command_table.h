// The command handler table (command codes Assemble to Unknown) and the
// statements run by code (While to StatementFile).
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "kernel/macro/command_codes.h"

namespace melotax {

using CommandHandler = void (*)();
using StatementHandler = void (*)();

// One code with what runs it: the tables of the kernel and of every installer.
struct CommandBinding {
  CommandCode code;
  CommandHandler handler;
};

inline constexpr std::size_t kCommandHandlerCount = 96;

// Command handlers take no parameters: they read CommandLine through ParseCursor.
extern std::array<CommandHandler, kCommandHandlerCount> CommandHandlers;

// The handler slot of a command code.
CommandHandler& CommandHandlerFor(CommandCode code);
// Installs the handler of a command code; nullptr restores the unsupported answer.
void SetCommandHandler(CommandCode code, CommandHandler handler);
void InstallCommands(std::span<const CommandBinding> bindings);

// The statement of a statement code; nullptr for codes without one (the
// entry is then called as a user macro).
StatementHandler StatementFor(CommandCode code);

// Small commands that live beside the dispatcher.
void PromptCommand();
void RadixCommand();
void VersionCommand();
void ExitCommand();
void TimeCommand();
void ShellCommand();
void UnsupportedCommand();
void ReservedCommand();
void MemCommand();
// HELP [name]: help on the built-in the name begins with (request 14 with its
// definition code - 0x80, or 0).
void HelpCommand();
void PrintBanner();

}  // namespace melotax
