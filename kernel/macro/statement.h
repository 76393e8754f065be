// Statement execution: fetch a statement, cut it into arguments, find its
// name in the macro store (longest name first), and run a built-in
// statement, a user macro, or a command code through the handler table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernel/macro/command_codes.h"

namespace melotax {

inline constexpr std::size_t kStatementTextSize = 1024;
inline constexpr int kMaxArguments = 40;

extern char StatementText[kStatementTextSize];
// The text a command handler parses through ParseCursor.
extern char CommandLine[kStatementTextSize];

struct StatementBufferRecord {
  // One slot more than arguments, so the vector always ends with a null.
  std::array<char*, kMaxArguments + 1> argv{};
  std::uint8_t argc = 0;
  char argText[kStatementTextSize] = {};
};
extern StatementBufferRecord StatementBuffer;

extern std::uint16_t LastErrorCode;   // __ERR__: ErrorFlag of the last statement
extern std::uint16_t HelpContext;     // definition code - 0x80 of the running statement
extern std::uint8_t MacroAbortState;  // 1 after BREAK, 2 after Esc in a macro
extern std::uint8_t StatementEcho;    // 1 (LALL): fetched statements are echoed
extern std::uint8_t InBlockFetch;     // 1 while a block line is being fetched
extern char PromptChar;

// Cuts text into arguments (the rules of TokenizeStatement). Returns false
// on a format error: an unclosed quote or bracket, a trailing ',' or text
// after a closed group; out.argc is then 0.
bool Tokenize(const char* text, StatementBufferRecord& out);
// Tokenizes StatementText into StatementBuffer; a format error is
// MacroError 2.
void TokenizeStatement();

void ExecuteLine();
void ExecuteStatement();
void RunNamedStatement();
void RunCommandCode(CommandCode code, std::size_t nameLength);
void DispatchCommand(CommandCode code);

// 1 when StatementText holds the next statement, 0 when none is left.
int GetNextStatement();
// GetNextStatement behind the continuation prompt "\n?".
int FetchBlockLine();
// The command loop's fetch: unwinds when no statement is left.
void FetchCommandLine();

// After every unwind to the command loop.
void ResetStatementState();

// Echo of fetched statements (only while StatementEcho is set).
void EchoStatement();
void EchoText(const char* text);
void EchoChar(char ch);
// The next EchoStatement leaves out its line end (after LOCATE).
void SuppressNextEchoLineEnd();

}  // namespace melotax
