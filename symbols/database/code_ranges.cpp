/*
 * Finds the source file or function around an address by combining the module, global symbol and
 * scope tables. For functions, the symbol and the scope each propose a start, the higher start
 * wins, and the next global symbol then sets the length. The look-ups read the symbols by rank, so
 * the address index must already be sorted.
 */
#include "symbols/database/code_ranges.h"

#include "symbols/database/text_util.h"

namespace melotax {

namespace {

constexpr uint32_t kLastFunctionLength = 0x400;

// The 0-based index position of the last global symbol at or below the
// address; a symbol behind the highest one still counts for it.
std::optional<uint32_t> SymbolPositionAtOrBelow(const GlobalSymbolTable& globals, uint32_t address) {
  if (globals.Count() == 0 || address < globals.LowAddress()) return std::nullopt;
  if (address <= globals.HighAddress()) return globals.FindIndexByAddress(address) - 1;
  // Above the high bound the search runs down from the top, past the deleted entries that sort
  // last.
  for (uint32_t p = globals.Count(); p-- > 0;)
    if (globals.Record(globals.RecordAtRank(p) + 1).address != GlobalSymbolTable::kDeleted) return p;
  return std::nullopt;
}

uint32_t SymbolAddressAt(const GlobalSymbolTable& globals, uint32_t position) {
  return globals.Record(globals.RecordAtRank(position) + 1).address;
}

// From start to the next global symbol above it; 0x400 behind the last one.
uint32_t LengthToNextSymbol(const GlobalSymbolTable& globals, uint32_t start) {
  // Ranks go up in address, so the first hit is the nearest. Symbols that share the start address
  // are passed over, so the length is never 0.
  for (uint32_t p = 0; p < globals.Count(); ++p) {
    const uint32_t address = SymbolAddressAt(globals, p);
    if (address != GlobalSymbolTable::kDeleted && address > start) return address - start;
  }
  return kLastFunctionLength;
}

// The outermost block (the function) around the address, 1-based, or 0.
uint32_t FunctionScopeAt(ScopeTable& scopes, uint32_t address) {
  uint32_t block = scopes.InnermostScopeOf(address);
  for (uint32_t outer = block; outer != 0; outer = scopes.OuterScope(outer)) block = outer;
  return block;
}

}  // namespace

std::optional<CodeRange> ModuleCodeRange(const SymbolDb& db, uint32_t address) {
  for (uint32_t i = 1; i <= db.modules.Count(); ++i) {
    const ModuleRecord& m = db.modules.Module(i);
    // The span is the distance to the highest line address, so that address still belongs to the
    // file and the length is the span plus 1. Where files overlap, the lowest module number wins.
    if (m.lineCount == 0 || address < m.lowestAddress || address - m.lowestAddress > m.addressSpan) continue;
    return CodeRange{m.lowestAddress, m.addressSpan + 1, db.modules.FileName(i)};
  }
  return std::nullopt;
}

std::optional<CodeRange> FunctionCodeRange(SymbolDb& db, uint32_t address) {
  const GlobalSymbolTable& globals = db.globals;
  std::optional<CodeRange> found;
  if (const std::optional<uint32_t> position = SymbolPositionAtOrBelow(globals, address)) {
    const uint32_t record = globals.RecordAtRank(*position) + 1;
    found = CodeRange{globals.Record(record).address, 0, globals.Name(record)};
  }
  if (const uint32_t function = FunctionScopeAt(db.scopes, address)) {
    const ScopeRecord& scope = db.scopes.Record(function - 1);
    const std::optional<ScopeRange> part = db.scopes.RangeHolding(address, scope.value, scope.rangeLength);
    // On equal starts the global symbol keeps its name. With globals at 0x1000 and 0x1200 and a
    // function scope from 0x1100, address 0x1150 gives start 0x1100 and length 0x100.
    if (part && (!found || part->start > found->start))
      found = CodeRange{part->start, 0, db.scopes.RecordName(function - 1)};
  }
  if (found) found->length = LengthToNextSymbol(globals, found->start);
  return found;
}

std::string SourceFileNameByIndex(const SymbolDb& db, uint32_t module) {
  if (module == 0 || module > db.modules.Count()) return {};
  std::string name = db.modules.FileName(module);
  return db.settings.gccExtFlag ? std::string(PathTail(name)) : name;
}

}  // namespace melotax
