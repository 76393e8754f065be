// Disassembly lines and the code listing commands U and UX.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debug/code/code_source.h"
#include "isa/line_assembler.h"

namespace melotax {

// Column where the instruction text starts in a disassembly line.
inline constexpr std::size_t kDisasmTextColumn = 21;

// Appends the instruction text for the address: "???" when the word cannot be read.
void DisasmToText(std::string& out, std::uint32_t address, CodeSource& source);

// One disassembly line: address and word as eight upper-case digits each, a blank between,
// four blanks, then the instruction text. An unreadable word shows as FFFFFFFF and "???".
std::string FormatDisasmLine(std::uint32_t address, CodeSource& source);

// Writes a line feed and, when a symbol stands at the address (exactly, or with an offset
// when allowed), its text and ':'. Returns whether a label was written.
bool PrintLabelLine(std::uint32_t address, bool allowOffset, CodeSource& source, ConsoleSink& console);

// What the U and UX commands need besides the source and the console.
struct CodeCommandContext {
  CodeSource& source;
  CodeView& view;
  ConsoleSink& console;
  OperandEvaluator evaluate;
  std::uint32_t pc = 0;
  int consoleRows = 25;  // height of the console window
};

// The range of a UX listing; without an end it fills the console window.
struct ListRange {
  std::uint32_t start = 0;
  std::optional<std::uint32_t> end;  // inclusive
};

// Reads "[start | .][,end]": no start is the code window's address, "." the PC.
// Empty when an address does not evaluate or the end lies below the start.
std::optional<ListRange> ParseListRange(std::string_view args, const CodeCommandContext& context);

// Lists labels, source lines and disassembly over the range. Rows count against
// `rowBudget` when the range has no end.
std::optional<DebugMessage> ListCode(const ListRange& range, int rowBudget, CodeSource& source, ConsoleSink& console);

// U [address | .]: shows disassembly in the code window; "UX ..." lists on the console.
// `args` is the text after "U".
std::optional<DebugMessage> UCommand(std::string_view args, CodeCommandContext& context);

// Shows disassembly at the address given in `args` (none: the window's own address in
// disassembly view, else the PC; ".": the PC).
std::optional<DebugMessage> SetCodeViewAt(std::string_view args, CodeCommandContext& context);

}  // namespace melotax
