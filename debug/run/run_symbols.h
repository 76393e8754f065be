// What breakpoints and run control ask the symbol and line database: source
// lines that start at an address, and the symbols around it. The program
// installs one implementation; without one, addresses have no names or lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace melotax {

struct SourcePosition {
  std::uint16_t module = 0;  // 1-based module (source file) number
  std::uint16_t line = 0;
  std::string file;
};

struct NearbySymbol {
  std::uint32_t address = 0;
  std::string name;  // as stored: may carry the 0xFF / 0xFE highlight bytes
};

class RunSymbols {
 public:
  virtual ~RunSymbols() = default;
  // The source line that starts exactly at the address.
  virtual std::optional<SourcePosition> LineStartingAt(std::uint32_t address) = 0;
  // The symbol at or below the address (exact when its address is equal).
  virtual std::optional<NearbySymbol> SymbolAtOrBelow(std::uint32_t address) = 0;
  // Whether the loaded program came with line information.
  virtual bool HasLines() = 0;
  // False when a leading '_' of a symbol name is to be dropped in texts.
  virtual bool KeepsLeadingUnderscore() const = 0;
};

// The installed implementation; null when none.
RunSymbols* CurrentRunSymbols();
void SetRunSymbols(RunSymbols* symbols);

// Shortcuts over the installed implementation.
std::optional<SourcePosition> LineStartingAt(std::uint32_t address);
// The symbol that starts exactly at the address, as stored; empty when none.
std::string ExactSymbolAt(std::uint32_t address);
bool ProgramHasLines();

}  // namespace melotax
