// The disassembler's symbol look-ups served from the symbol database.
#pragma once

#include <cstdint>
#include <functional>

#include "isa/disasm_symbols.h"

namespace melotax {

class SymbolDb;

class SymbolStoreSymbols final : public DisasmSymbols {
 public:
  // `db` finds the database at each look-up (the program may replace it);
  // `globalPointer` reads r28 of the register image.
  SymbolStoreSymbols(std::function<SymbolDb&()> db, std::function<std::uint32_t()> globalPointer)
      : db_(std::move(db)), globalPointer_(std::move(globalPointer)) {}

  std::string RegisterVariableText(std::uint32_t codeAddress, unsigned reg) const override;
  std::optional<SymbolCandidate> GlobalAtOrBelow(std::uint32_t value) const override;
  std::optional<SymbolCandidate> ModuleStaticAtOrBelow(std::uint32_t value, std::uint32_t codeAddress) const override;
  std::optional<SymbolCandidate> StaticScopeAtOrBelow(std::uint32_t value, std::uint32_t codeAddress) const override;
  std::uint32_t GlobalPointer() const override { return globalPointer_(); }

 private:
  std::function<SymbolDb&()> db_;
  std::function<std::uint32_t()> globalPointer_;
};

}  // namespace melotax
