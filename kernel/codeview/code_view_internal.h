// Row-drawing helpers shared by the code view's source files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/codeview/code_view.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

// Writes text at the cursor in the attribute; screen control bytes become blanks.
void PutRowText(std::string_view text, std::uint8_t attribute);
// Clears the rest of the row after what was written.
void FinishRow(int row);
// The line-number prefix, then the text from the horizontal scroll column.
void PrintSourceRowText(std::uint32_t line, const CodeSourceLine& source);
std::string_view ScrolledText(std::string_view text, std::uint16_t hscroll, bool& splitCharacter);

// What a disassembly row at an address shows after a row of kind `above`:
// a label, a source line or an instruction (one of the three is set), and
// the address of the row that follows.
struct DisassemblyRowContent {
  std::uint8_t kind = RowInstruction;
  std::optional<std::string> label;
  std::uint32_t line = 0;
  std::optional<CodeSourceLine> source;
  std::string instruction;
  std::uint32_t next = 0;
};
DisassemblyRowContent ReadDisassemblyRow(std::uint32_t address, std::uint8_t above);
// The row's text as the pane shows it, unscrolled and without attributes.
std::string DisassemblyRowText(const DisassemblyRowContent& row);
// A source row's text: the line number in four digits, '|', the text.
std::string SourceRowText(std::uint32_t line, const CodeSourceLine& source);

// The key input's hooks for moving through the code pane.
void InstallCodePaneKeys();

// Rows of the code pane: the first, the bottom (exclusive) and their count.
int CodePaneTop();
int CodePaneBottom();
int CodePaneRows();

}  // namespace melotax
