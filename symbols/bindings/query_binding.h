// The ? / VAL and X commands in the command task.
#pragma once

namespace melotax {

// ? text[,scope] and VAL text[,scope]: the value of a C expression (VAL may
// assign), or a listing of the variables whose names match a pattern.
void QueryCommand();
// X [pattern | %%GLOBAL%% pattern | %%LOCAL%% | %%CHAIN%% | %%LINE%%].
void XCommand();

// Registers ?, VAL and X in the command handler table.
void InstallQueryCommands();

}  // namespace melotax
