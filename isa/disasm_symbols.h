// What the disassembler asks the symbol database while it writes operands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace melotax {

// A symbol that may name an operand: its address and its text as the symbol store writes it.
struct SymbolCandidate {
  std::uint32_t address = 0;
  std::string text;
};

class DisasmSymbols {
 public:
  virtual ~DisasmSymbols() = default;
  // Text of the variable that lives in general register `reg` at `codeAddress`; empty when none.
  virtual std::string RegisterVariableText(std::uint32_t codeAddress, unsigned reg) const = 0;
  // The last global symbol at or below `value`.
  virtual std::optional<SymbolCandidate> GlobalAtOrBelow(std::uint32_t value) const = 0;
  // The module-level static at or below `value` in the module that holds `codeAddress`.
  virtual std::optional<SymbolCandidate> ModuleStaticAtOrBelow(std::uint32_t value,
                                                               std::uint32_t codeAddress) const = 0;
  // The static variable scope record nearest at or below `value`, seen from the scopes
  // that hold `codeAddress`.
  virtual std::optional<SymbolCandidate> StaticScopeAtOrBelow(std::uint32_t value, std::uint32_t codeAddress) const = 0;
  // Current value of r28 (gp) in the register image.
  virtual std::uint32_t GlobalPointer() const = 0;
};

}  // namespace melotax
