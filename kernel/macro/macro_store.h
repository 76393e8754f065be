// The macro store: an index of names in descending order (so a longer name
// comes before any shorter name that is its prefix) over a text area of
// entries "NAME\0body lines each ended by CR\0". Built-in commands are
// entries whose body is a single code byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace melotax {

extern std::uint16_t MacroCount;

struct MacroEntryView {
  const char* name;
  const char* body;
  bool builtin;  // defined by the built-in table, not by a user
};

// Allocates the store from MacroStoreUnits and empties it.
void InitMacroStore();
// Empties the store and restarts the loading of the built-in definitions.
void ResetMacroStore();

int MacroIndexCapacity();
std::size_t MacroTextCapacity();
MacroEntryView MacroEntryAt(int index);
// The first (longest) entry whose name begins text, case ignored; -1 none.
int FindLongestMacro(const char* text, std::size_t& nameLength);
// The entry with exactly this name (upper case); -1 none.
int FindMacroExact(const char* name);

// The "{name" statement: reads the body lines up to the matching "}".
void DefineMacro(const char* statement);
// Reads block lines into the text area up to the matching "}" and returns
// the body's start; the closing line stays tokenized.
const char* CollectBlockBody();

// Removes the user macro of this name (upper case) from the index and its
// text from the text area. False when no user macro has the name.
bool KillMacro(const char* name);

// The free position of the text area, and cutting the area back to one.
std::size_t MacroTextMark();
void ReleaseMacroText(std::size_t mark);

// A definition interrupted by an unwind is undone exactly.
bool PendingDefinition();
void UndoPendingDefinition();

}  // namespace melotax
