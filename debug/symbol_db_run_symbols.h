// RunSymbols over the symbol and line database.
#pragma once

#include "run_symbols.h"

namespace melotax {

class SymbolDb;

class SymbolDbRunSymbols final : public RunSymbols {
 public:
  explicit SymbolDbRunSymbols(SymbolDb& db) : db_(db) {}

  std::optional<SourcePosition> LineStartingAt(std::uint32_t address) override;
  std::optional<NearbySymbol> SymbolAtOrBelow(std::uint32_t address) override;
  bool KeepsLeadingUnderscore() const override;

 private:
  SymbolDb& db_;
};

}  // namespace melotax
