// The watch table of the W and Y commands: C expressions and memory ranges,
// at most 16, in the order they were added.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "debug/memory/memory_dump.h"
#include "symbols/database/type_table.h"

namespace melotax {

inline constexpr std::size_t kMaxWatches = 16;

struct WatchEntry {
  bool memory = false;
  DumpFormatRecord dump;   // a memory watch: the dump line it replays
  std::string expression;  // an expression watch: its text ...
  TypeIndex type = 0;      // ... and its type when it was added
};

extern std::vector<WatchEntry> WatchList;

// How AddWatch takes its text: W's argument (an expression after '?', else
// a dump range), the word under the code cursor, or a given text.
enum class WatchSource { Command = 0, CodeCursor = 1, Text = 2 };

// Adds a watch; false when refused. From the command the refusal is printed
// (125 target running, 107 table full, 1 bad expression, 50 duplicate);
// the other sources fail quietly and leave the report to their caller.
bool AddWatch(WatchSource source, std::string_view text = {});
// Deletes entries by 0-based index; later entries move up.
void DeleteWatches(std::vector<std::size_t> indexes);
void DeleteAllWatches();

// W text: a watch of a C expression (W ?expression) or of a dump range.
void WatchCommand();
// Y [n[,n...] | *]: deletes the numbered watches, all without numbers.
void DeleteWatchCommand();
// The code window's add-watch action: the word under the cursor.
void AddWatchAtCursor();

}  // namespace melotax
