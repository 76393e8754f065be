/*
 * Answers the run control's symbol questions from the database it holds by reference. Lookups go
 * through the module table for lines and the global table for names, and a miss comes back as an
 * empty optional.
 */
#include "symbol_db_run_symbols.h"

#include "symbol_db.h"

namespace melotax {

std::optional<SourcePosition> SymbolDbRunSymbols::LineStartingAt(std::uint32_t address) {
  const std::optional<AddressLine> line = db_.modules.AddressToLine(address);
  if (!line) return std::nullopt;
  return SourcePosition{static_cast<std::uint16_t>(line->module), static_cast<std::uint16_t>(line->line),
                        line->fileName};
}

std::optional<NearbySymbol> SymbolDbRunSymbols::SymbolAtOrBelow(std::uint32_t address) {
  const std::uint32_t position = db_.globals.FindIndexByAddress(address);
  // Position 0 leaves nothing at or below the address; otherwise position 1 means rank 0, and
  // RecordAtRank's result is raised by one to get the record number.
  if (position == 0) return std::nullopt;
  const std::uint32_t record = db_.globals.RecordAtRank(position - 1) + 1;
  return NearbySymbol{db_.globals.Record(record).address, db_.globals.Name(record)};
}

bool SymbolDbRunSymbols::KeepsLeadingUnderscore() const { return db_.settings.underscoreRule; }

}  // namespace melotax
