// Narrow views of the debugger that the code listing and assembler commands work through:
// target memory, symbols and source, the code window and the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "isa/disasm_symbols.h"

namespace melotax {

// Messages the listing and assembler commands report (message ids of the string table).
enum class DebugMessage : int {
  AddressError = 0,
  ValueError = 1,
  VerifyError = 8,
  CannotOpenFile = 12,
  NoCodePosition = 34,
  SymbolAreaFull = 45,
  MapError = 108,
};

// Target code and what the symbol database knows about it.
class CodeSource {
 public:
  virtual ~CodeSource() = default;
  // The instruction word at the address; empty when the read failed or the link is dead.
  virtual std::optional<std::uint32_t> FetchInstructionWord(std::uint32_t address) = 0;
  // Whether the address lies inside the memory map (always true while no command runs).
  virtual bool IsMapped(std::uint32_t address) const = 0;
  // Symbol text for the address: a symbol that starts exactly there, or with `allowOffset`
  // the nearest one below with "+offset"; empty when there is none.
  virtual std::string LabelText(std::uint32_t address, bool allowOffset) const = 0;
  // The source line that starts exactly at the address, in listing layout.
  virtual std::optional<std::string> SourceLineAt(std::uint32_t address) = 0;
  // Symbol look-ups for operands; may be null.
  virtual const DisasmSymbols* Symbols() const = 0;
};

// The code window as the listing commands move it.
class CodeView {
 public:
  virtual ~CodeView() = default;
  virtual bool InDisassemblyView() const = 0;
  // Address of the first disassembly row.
  virtual std::uint32_t TopAddress() const = 0;
  // Switches the window to disassembly and redraws it from the address.
  virtual void ShowDisassemblyAt(std::uint32_t address) = 0;
};

// Console output and the break-key check of listing loops.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void Write(std::string_view text) = 0;
  // True when Esc or Ctrl+C asks the current listing to stop.
  virtual bool BreakKey() = 0;
};

}  // namespace melotax
