// RunSymbols over the symbol and line database.
#pragma once

#include <functional>

#include "debug/run/run_symbols.h"

namespace melotax {

class SymbolDb;

class SymbolDbRunSymbols final : public RunSymbols {
 public:
  // The database is reached through the accessor: a symbol reset may replace it.
  explicit SymbolDbRunSymbols(std::function<SymbolDb&()> db) : db_(std::move(db)) {}

  std::optional<SourcePosition> LineStartingAt(std::uint32_t address) override;
  std::optional<NearbySymbol> SymbolAtOrBelow(std::uint32_t address) override;
  bool HasLines() override;
  bool KeepsLeadingUnderscore() const override;

 private:
  std::function<SymbolDb&()> db_;
};

}  // namespace melotax
