// The evaluator's operand: a pure value or a located variable with its type.
#pragma once

#include <cstdint>

#include "symbols/database/scopes.h"
#include "symbols/database/type_table.h"

namespace melotax {

enum LocationKind : uint8_t {
  kNoLocation = 0,
  kAddressLocation = 3,
  kFrameLocation = 4,
  kRegisterLocation = 5,
  kFixedLocation = 6
};

constexpr uint8_t kHoldsValue = 0x80;
constexpr uint8_t kHoldsPointer = 0x40;

struct ValueRecord {
  uint8_t locationKind = kNoLocation;
  uint8_t flags = 0;
  uint32_t location = 0;     // address, frame offset or register number
  TypeIndex type = kNoType;  // kPlainNumber for numbers of the command syntax
  uint32_t bitField = 0;     // width << 8 | position, 0 when none
  uint32_t precedence = 0;   // binding level while the operand is evaluated
  uint32_t value = 0;
  uint32_t baseRegisterPlus1 = 0;

  bool HasValue() const { return flags & (kHoldsValue | kHoldsPointer); }
  bool HoldsPointer() const { return flags & kHoldsPointer; }
  bool IsLocated() const { return locationKind != kNoLocation; }
};

// A variable's scope record as an operand (not yet read).
inline ValueRecord ValueFromScope(const ScopeRecord& r) {
  ValueRecord v;
  v.locationKind = r.kind == kStaticVariable ? uint8_t(kAddressLocation) : uint8_t(r.kind);
  v.location = r.value;
  v.type = r.type;
  v.bitField = r.rangeLength;
  v.baseRegisterPlus1 = r.baseRegisterPlus1;
  return v;
}

inline ValueRecord PureValue(uint32_t value, TypeIndex type, uint8_t flags = kHoldsValue) {
  ValueRecord v;
  v.flags = flags;
  v.value = value;
  v.type = type;
  return v;
}

}  // namespace melotax
