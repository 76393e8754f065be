/*
 * Operand look-ups of the disassembler are passed to the symbol database, which is fetched anew
 * through db_ for each query. Record numbers that come back are turned into a start address and a
 * name, and a result of 0 becomes an empty candidate.
 */
#include "debug/code/symbol_store_symbols.h"

#include "symbols/database/symbol_db.h"

namespace melotax {
namespace {

// The scope finder's distance when it found nothing.
constexpr std::uint32_t kNoDistance = 65535;
// FindOperandVariable modes: a register variable, a static by address.
constexpr int kRegisterVariableMode = 0;
constexpr int kStaticVariableMode = 129;

}  // namespace

std::string SymbolStoreSymbols::RegisterVariableText(std::uint32_t codeAddress, unsigned reg) const {
  return db_().OperandSymbolText(codeAddress, reg, kRegisterVariableMode).value_or(std::string{});
}

std::optional<SymbolCandidate> SymbolStoreSymbols::GlobalAtOrBelow(std::uint32_t value) const {
  const GlobalSymbolTable& globals = db_().globals;
  const std::uint32_t position = globals.FindIndexByAddress(value);
  if (position == 0) return std::nullopt;
  // The position counts from 1 with 0 for none, while the rank counts from 0. The record found is
  // again one below the number that Record and Name take.
  const std::uint32_t number = globals.RecordAtRank(position - 1) + 1;
  const GlobalSymbol& symbol = globals.Record(number);
  // A symbol above the value cannot label it with a positive offset, so it is dropped.
  if (symbol.address > value) return std::nullopt;
  return SymbolCandidate{symbol.address, globals.Name(number)};
}

std::optional<SymbolCandidate> SymbolStoreSymbols::ModuleStaticAtOrBelow(std::uint32_t value,
                                                                         std::uint32_t codeAddress) const {
  const std::uint32_t index = db_().scopes.FindStaticByAddress(codeAddress, value);
  // Here the index is used as it comes, unlike in StaticScopeAtOrBelow, where the record number is
  // one too high.
  if (index == 0) return std::nullopt;
  return SymbolCandidate{db_().scopes.Record(index).value, db_().scopes.RecordName(index)};
}

std::optional<SymbolCandidate> SymbolStoreSymbols::StaticScopeAtOrBelow(std::uint32_t value,
                                                                        std::uint32_t codeAddress) const {
  std::uint32_t distance = kNoDistance;
  const std::uint32_t record = db_().scopes.FindOperandVariable(codeAddress, value, kStaticVariableMode, &distance);
  if (record == 0 || distance == kNoDistance) return std::nullopt;
  // The finder gives a distance and not an address: value 0x1010 with distance 0x10 means a start
  // at 0x1000.
  return SymbolCandidate{value - distance, db_().scopes.RecordName(record - 1)};
}

}  // namespace melotax
