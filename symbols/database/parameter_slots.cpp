/*
 * Works out each variable's entry-time place from state that grows with every call: Next advances
 * the place counter each time, and the positional branch also moves the running stack position.
 * One object therefore serves a single pass over one function, with no record skipped or repeated.
 */
#include "symbols/database/parameter_slots.h"

namespace melotax {

namespace {
constexpr uint32_t kDwarfFormat = 1;
constexpr uint32_t kSlotBytes = 4;
}  // namespace

bool ParameterSlots::IsFloatingPoint(TypeIndex type) const {
  const TypeIndex resolved = types_->Resolve(type);
  if (!IsBasicType(resolved) || IsBasicPointer(resolved)) return false;
  return BasicNumber(resolved) == kFloat || BasicNumber(resolved) == kDouble;
}

ParameterLocation ParameterSlots::Next(const ScopeRecord& variable) {
  const uint32_t place = place_++;
  const uint32_t size = types_->SizeOf(variable.type);
  const bool ownOffset =
      (settings_->debugFormat & kDwarfFormat) && variable.kind == kFrameVariable && variable.baseRegisterPlus1 == 0;
  if (ownOffset) {
    const auto offset = static_cast<int32_t>(variable.value);
    const bool floating = IsFloatingPoint(variable.type);
    // Place 0 gives register 44 (f12); place 1 gives 46 (f14), but only when place 0 was floating
    // too.
    if (floating && (place == 0 || (place == 1 && leadingFloat_))) {
      leadingFloat_ = place == 0;
      return {true, kFirstFloatArgumentRegister + 2 * place, true};
    }
    if (offset >= 0 && static_cast<uint32_t>(offset) < kArgumentAreaBytes && size <= kSlotBytes)
      return {true, kFirstArgumentRegister + static_cast<uint32_t>(offset) / kSlotBytes, true};
    return {false, frameBase_ + static_cast<uint32_t>(offset), true};
  }
  if (size > kSlotBytes) {
    const ParameterLocation location{false, position_};
    position_ += size;
    return location;
  }
  if (place < kArgumentRegisters) return {true, kFirstArgumentRegister + place};
  // On a big-endian target a two-byte value at position 0x100 is found at 0x102, the last two
  // bytes of its four-byte slot.
  const ParameterLocation location{false, position_ + (settings_->targetLittleEndian ? 0 : kSlotBytes - size)};
  position_ += kSlotBytes;
  return location;
}

}  // namespace melotax
