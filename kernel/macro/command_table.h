// The command handler table (codes 0xA0-0xFF) and the statements run by
// code (0x82-0x9F).
#pragma once

#include <array>
#include <cstdint>

namespace melotax {

using CommandHandler = void (*)();
using StatementHandler = void (*)();

inline constexpr std::uint8_t kFirstCommandCode = 0xA0;
inline constexpr std::size_t kCommandHandlerCount = 96;

// Command handlers take no parameters: they read CommandLine through ParseCursor.
extern std::array<CommandHandler, kCommandHandlerCount> CommandHandlers;

// Installs the handler of a command code (later subsystems fill their slots).
void SetCommandHandler(std::uint8_t code, CommandHandler handler);

// 0x81 and 0xA0-0xFF are command codes.
constexpr bool IsCommandCode(std::uint8_t code) { return code == 0x81 || code >= kFirstCommandCode; }

inline constexpr std::uint8_t kFirstStatementCode = 0x82;
inline constexpr std::uint8_t kLastStatementCode = 0x9F;

// The statement of a statement code; nullptr for codes without one (the
// entry is then called as a user macro).
StatementHandler StatementFor(std::uint8_t code);
// Installs the statement of a code (for statements built by later parts).
void SetStatementHandler(std::uint8_t code, StatementHandler handler);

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
void PrintBanner();

}  // namespace melotax
