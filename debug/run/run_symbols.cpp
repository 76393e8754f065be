/*
 * Holds a pointer to one symbol source and forwards address lookups to it; with none installed
 * they come back empty or false.
 */
#include "debug/run/run_symbols.h"

namespace melotax {

namespace {
RunSymbols* installed = nullptr;
}  // namespace

RunSymbols* CurrentRunSymbols() { return installed; }
void SetRunSymbols(RunSymbols* symbols) { installed = symbols; }

std::optional<SourcePosition> LineStartingAt(std::uint32_t address) {
  if (installed == nullptr) return std::nullopt;
  return installed->LineStartingAt(address);
}

std::string ExactSymbolAt(std::uint32_t address) {
  if (installed == nullptr) return {};
  const std::optional<NearbySymbol> symbol = installed->SymbolAtOrBelow(address);
  // A symbol merely below is rejected: with one at 0x1000, address 0x1004 gives an empty string.
  if (!symbol || symbol->address != address) return {};
  return symbol->name;
}

bool ProgramHasLines() { return installed != nullptr && installed->HasLines(); }

}  // namespace melotax
