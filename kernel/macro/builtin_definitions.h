// The 116 built-in definitions that the command loop runs first: each
// defines one name in the macro store whose body is a single code byte
// (the text macro Q has a line of text instead).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernel/macro/command_codes.h"

namespace melotax {

struct BuiltinDefinition {
  const char* name;
  CommandCode code;            // None for a text macro
  const char* text = nullptr;  // body line of a text macro
};

inline constexpr std::size_t kBuiltinDefinitionCount = 116;
extern const std::array<BuiltinDefinition, kBuiltinDefinitionCount> BuiltinDefinitions;

// Restarts the loading from the first definition.
void StartBuiltinLoading();
bool BuiltinLoadingActive();
// Copies the next definition line ("{NAME", the code byte, "}") into out and
// returns true; at the end of the table loading stops and it returns false.
bool NextBuiltinLine(char* out, std::size_t size);

}  // namespace melotax
