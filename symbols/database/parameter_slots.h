// Where a function's parameters are while the PC is still at its first
// instructions, before the prologue has stored them: in the argument
// registers a0-a3 (or f12 and f14) and in the caller's argument area.
#pragma once

#include <cstdint>

#include "symbols/database/scopes.h"
#include "symbols/database/symbol_settings.h"
#include "symbols/database/type_table.h"

namespace melotax {

inline constexpr uint32_t kFirstArgumentRegister = 4;
inline constexpr uint32_t kArgumentRegisters = 4;
inline constexpr uint32_t kArgumentAreaBytes = 16;
inline constexpr uint32_t kFirstFloatArgumentRegister = 32 + 12;  // f12, then f14

// Walks a function's variable records in list order (every variable counts)
// and tells where each one is at the function's entry.
//
// A DWARF program's frame variable carries its own offset from the frame
// base, which at the entry is the caller's stack pointer: the offset names
// its slot of the argument area. The first four slots travel in a0-a3 (a
// leading float or double in f12, a second one in f14); the slots beyond lie
// in memory already. Values wider than a register keep their stack location.
//
// Other programs follow the positional rule: a variable wider than four
// bytes lies at the running stack position, which grows by its size; one of
// four bytes or less among the first four is in register 4 + its place;
// any other lies at the position (at its end on big-endian targets), which
// grows by four.
class ParameterSlots {
 public:
  ParameterSlots(const TypeTable& types, const SymbolSettings& settings, uint32_t frameBase)
      : types_(&types), settings_(&settings), position_(frameBase), frameBase_(frameBase) {}

  ParameterLocation Next(const ScopeRecord& variable);

 private:
  bool IsFloatingPoint(TypeIndex type) const;

  const TypeTable* types_;
  const SymbolSettings* settings_;
  uint32_t position_;
  uint32_t frameBase_;
  uint32_t place_ = 0;
  bool leadingFloat_ = false;
};

}  // namespace melotax
