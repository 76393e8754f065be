// A few symbols and source lines for tests of the breakpoint texts.
#pragma once

#include <map>
#include <string>

#include "debug/run/run_symbols.h"

namespace melotax {

class FakeRunSymbols final : public RunSymbols {
 public:
  std::map<std::uint32_t, std::string> symbols;
  std::map<std::uint32_t, int> lines;  // MAIN.C
  bool keepUnderscore = false;

  // Matches only the exact address a line starts at; one inside a line gives nothing.
  std::optional<SourcePosition> LineStartingAt(std::uint32_t address) override {
    const auto line = lines.find(address);
    if (line == lines.end()) return std::nullopt;
    return SourcePosition{1, static_cast<std::uint16_t>(line->second), "MAIN.C"};
  }
  std::optional<NearbySymbol> SymbolAtOrBelow(std::uint32_t address) override {
    // upper_bound finds the first symbol past the address, so the one before it is the answer:
    // with symbols at 0x100 and 0x200, 0x1FC gives 0x100 and 0x200 gives itself.
    auto above = symbols.upper_bound(address);
    if (above == symbols.begin()) return std::nullopt;
    --above;
    return NearbySymbol{above->first, above->second};
  }
  bool HasLines() override { return !lines.empty(); }
  bool KeepsLeadingUnderscore() const override { return keepUnderscore; }
};

}  // namespace melotax
