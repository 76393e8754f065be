/*
 * Builds an operand from a scope record and then settles its location. Location pieces take
 * priority: if the variable has them, the parameter location is ignored, and a PC that no piece
 * covers gives no operand.
 */
#include "symbols/eval/frame_variable.h"

namespace melotax {

std::optional<ValueRecord> FrameVariableOperand(const ScopeTable& scopes, uint32_t index, const ActiveFrame& frame,
                                                const std::optional<ParameterLocation>& parameter,
                                                bool replaceAnyKind) {
  ValueRecord v = ValueFromScope(scopes.Record(index));
  if (scopes.HasLocationPieces(index)) {
    std::optional<LocationPiece> piece = scopes.LocationAt(index, frame.pc);
    if (!piece) return std::nullopt;
    // A static piece becomes a plain address location; other kinds are taken over unchanged.
    v.locationKind = piece->kind == kStaticVariable ? uint8_t(kAddressLocation) : uint8_t(piece->kind);
    v.location = piece->value;
    v.baseRegisterPlus1 = piece->baseRegisterPlus1;
    return v;
  }
  if (parameter && (replaceAnyKind || parameter->fromOffset || v.locationKind == kRegisterLocation)) {
    v.locationKind = parameter->inRegister ? kRegisterLocation : kAddressLocation;
    v.location = parameter->value;
    // The record's base register must not be applied to the parameter's location.
    v.baseRegisterPlus1 = 0;
  }
  return v;
}

}  // namespace melotax
