/*
 * Answers run control's symbol questions from the database, calling the accessor anew in each
 * method so that a replaced database is picked up.
 */
#include "debug/run/symbol_db_run_symbols.h"

#include "symbols/database/symbol_db.h"

namespace melotax {

std::optional<SourcePosition> SymbolDbRunSymbols::LineStartingAt(std::uint32_t address) {
  const std::optional<AddressLine> line = db_().modules.AddressToLine(address);
  if (!line) return std::nullopt;
  return SourcePosition{static_cast<std::uint16_t>(line->module), static_cast<std::uint16_t>(line->line),
                        line->fileName};
}

std::optional<NearbySymbol> SymbolDbRunSymbols::SymbolAtOrBelow(std::uint32_t address) {
  const GlobalSymbolTable& globals = db_().globals;
  const std::uint32_t position = globals.FindIndexByAddress(address);
  if (position == 0) return std::nullopt;
  // Position 0 means no symbol at or below the address. Positions count from 1 but ranks from 0,
  // so position 1 reads rank 0.
  const std::uint32_t record = globals.RecordAtRank(position - 1) + 1;
  return NearbySymbol{globals.Record(record).address, globals.Name(record)};
}

bool SymbolDbRunSymbols::HasLines() { return db_().modules.Count() != 0; }

bool SymbolDbRunSymbols::KeepsLeadingUnderscore() const { return db_().settings.underscoreRule; }

}  // namespace melotax
