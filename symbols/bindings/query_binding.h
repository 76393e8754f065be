// The ? / VAL and X commands in the command task.
#pragma once

#include <functional>

namespace melotax {

// Console output is being copied to a file (long listings then do not stop
// to ask); set by whoever owns the copy file.
extern std::function<bool()> ConsoleOutputCopied;

// ? text[,scope] and VAL text[,scope]: the value of a C expression (VAL may
// assign), or a listing of the variables whose names match a pattern.
void QueryCommand();
// X [pattern | %%GLOBAL%% pattern | %%LOCAL%% | %%CHAIN%% | %%LINE%%].
void XCommand();

// The paging question of long listings: true when the user declined.
bool AskContinue();

// Registers ?, VAL and X in the command handler table.
void InstallQueryCommands();

}  // namespace melotax
