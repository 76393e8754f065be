/*
 * Moves operand values between the target and a ValueRecord, guided by the operand's resolved type
 * and by where it lives. LoadValue and AssignValue settle the type first, then go through
 * ReadScalar and WriteScalar, which choose between registers and memory; the memory paths end in
 * byte loops that apply the target's byte order. Bit-fields take their own path, because a whole
 * storage unit must be read before a field can be cut out or replaced. IndexValue and SelectMember
 * re-aim a record at an element or member and clear its flags, so it has to be loaded again
 * afterwards. Frame variables rely on SetFrameBase having been called, unless they name a base
 * register of their own.
 */
#include "symbols/eval/value_access.h"

#include <cstring>

namespace melotax {

namespace {
// Register numbers from here up are FPU registers and are passed on less this base: location 34 is
// read as FPU register 2.
constexpr uint32_t kFirstFpuRegister = 32;
}

namespace {

bool IsSignedInteger(unsigned n) { return n == kChar || n == kShort || n == kInt || n == kLong64; }

// A width of 64 needs its own case because shifting a 64-bit value by 64 is undefined. Width 3
// gives 7.
uint64_t FieldMask(uint32_t width) { return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1; }

// Flipping the sign bit and subtracting it again borrows through the upper bits when it was set.
// With 3 bits, 5 becomes 5 ^ 4 = 1, then 1 - 4 = -3; 3 becomes 7, then 3 again.
uint64_t SignExtend64(uint64_t value, uint32_t bits) {
  if (bits == 0 || bits >= 64) return value;
  const uint64_t sign = uint64_t{1} << (bits - 1);
  value &= (sign << 1) - 1;
  return (value ^ sign) - sign;
}

}  // namespace

// A bit-field's storage unit is a whole integer of its member's type at the
// member's address, in the target's byte order; the field's position counts
// from the unit's low end. Units of 1, 2, 4 and 8 bytes.
bool ValueAccess::ReadUnit(uint32_t address, uint32_t size, uint64_t& unit) {
  uint8_t bytes[8] = {};
  if (size == 0 || size > 8 || !env_->ReadTarget(address, bytes, size)) return false;
  unit = 0;
  for (uint32_t i = 0; i < size; ++i) {
    // Bytes 12 34 (hex) of a two-byte unit give 0x3412 on a little-endian target and 0x1234 on a
    // big-endian one.
    const uint32_t shift = db_->settings.targetLittleEndian ? 8 * i : 8 * (size - 1 - i);
    unit |= uint64_t{bytes[i]} << shift;
  }
  return true;
}

// The mirror of ReadUnit. It stores the whole unit, so the caller must already have merged in the
// neighbouring fields.
bool ValueAccess::WriteUnit(uint32_t address, uint32_t size, uint64_t unit) {
  uint8_t bytes[8];
  if (size == 0 || size > 8) return false;
  for (uint32_t i = 0; i < size; ++i) {
    const uint32_t shift = db_->settings.targetLittleEndian ? 8 * i : 8 * (size - 1 - i);
    bytes[i] = uint8_t(unit >> shift);
  }
  return env_->WriteTarget(address, bytes, size);
}

// The record packs the width in the second byte and the position in the lowest, so 0x0305 is 3
// bits from bit 5. A unit of 0xA0 then yields 5, which a signed type turns into -3.
bool ValueAccess::ReadBitField(const ValueRecord& v, unsigned number, uint64_t& field) {
  const uint32_t width = v.bitField >> 8 & 0xFF, position = v.bitField & 0xFF;
  const uint32_t unitSize = kBasicTypes[number & 0x0F].size;
  // Besides rejecting fields that overrun their unit, this keeps the position below 64, so the
  // shift further down stays defined.
  if (width == 0 || unitSize == 0 || unitSize > 8 || position + width > 8 * unitSize) return false;
  uint64_t unit = 0;
  const ValueLocation where = GetValueLocation(v);
  if (where.isRegister)
    unit = where.address;
  else if (!ReadUnit(where.address, unitSize, unit))
    return false;
  field = (unit >> position) & FieldMask(width);
  if (IsSignedInteger(number)) field = SignExtend64(field, width);
  return true;
}

// The 32-bit counterpart of SignExtend64: 0x80 with 8 bits becomes 0xFFFFFF80. Widths of 0 and of
// 32 or more return the value unchanged.
uint32_t SignExtend(uint32_t value, uint32_t bits) {
  if (bits == 0 || bits >= 32) return value;
  uint32_t sign = 1u << (bits - 1);
  value &= (sign << 1) - 1;
  return (value ^ sign) - sign;
}

// Assembles up to four bytes in the target's order. The output is cleared after the read has
// succeeded, so a failure leaves the caller's value as it was.
bool ValueAccess::ReadUnsigned(uint32_t address, uint32_t size, uint32_t& value) {
  uint8_t bytes[4] = {};
  if (size == 0 || size > 4 || !env_->ReadTarget(address, bytes, size)) return false;
  value = 0;
  for (uint32_t i = 0; i < size; ++i) {
    uint32_t shift = db_->settings.targetLittleEndian ? 8 * i : 8 * (size - 1 - i);
    value |= uint32_t(bytes[i]) << shift;
  }
  return true;
}

bool ValueAccess::WriteUnsigned(uint32_t address, uint32_t size, uint32_t value) {
  uint8_t bytes[4];
  if (size == 0 || size > 4) return false;
  for (uint32_t i = 0; i < size; ++i) {
    uint32_t shift = db_->settings.targetLittleEndian ? 8 * i : 8 * (size - 1 - i);
    bytes[i] = uint8_t(value >> shift);
  }
  return env_->WriteTarget(address, bytes, size);
}

// Turns a record into an address, or into the contents of an integer register. The additions wrap
// at 32 bits, so a frame offset of 0xFFFFFFF8 lands 8 bytes below its base.
ValueLocation ValueAccess::GetValueLocation(const ValueRecord& v) {
  switch (v.locationKind) {
    case kFrameLocation:
      // The base register is stored one too high so that 0 can mean none: 30 names register 29.
      // Without one, the offset counts from frameBase_.
      if ((db_->settings.debugFormat & 1) && v.baseRegisterPlus1)
        return {env_->FrameRegister(v.baseRegisterPlus1 - 1) + v.location, false};
      return {frameBase_ + v.location, false};
    case kRegisterLocation:
      // FPU registers report 0 here, so a caller that needs their contents has to test for them
      // first, as ReadScalar and ReadFloatValue do.
      return {v.location < kFirstFpuRegister ? env_->FrameRegister(v.location) : 0, true};
    default:
      return {v.location, false};
  }
}

bool ValueAccess::ReadScalar(const ValueRecord& v, uint32_t size, uint32_t& raw) {
  if (v.locationKind == kRegisterLocation && v.location >= kFirstFpuRegister) {
    std::optional<uint64_t> fpu = env_->ReadFpuRegister(v.location - kFirstFpuRegister);
    if (!fpu) return false;
    // Narrow values keep just their low bytes, 0xFFFF being the mask for size 2. Size 4 bypasses
    // the mask because a 32-bit shift by 32 is undefined.
    raw = size >= 4 ? uint32_t(*fpu) : uint32_t(*fpu) & ((1u << (8 * size)) - 1);
    return true;
  }
  ValueLocation where = GetValueLocation(v);
  if (where.isRegister) {
    raw = size >= 4 ? where.address : where.address & ((1u << (8 * size)) - 1);
    return true;
  }
  return ReadUnsigned(where.address, size, raw);
}

bool ValueAccess::WriteScalar(const ValueRecord& v, uint32_t size, uint32_t raw) {
  if (v.locationKind == kRegisterLocation) {
    if (v.location >= kFirstFpuRegister) return false;
    // A register with a save slot is changed in that slot, and the live register is left alone.
    if (std::optional<uint32_t> slot = env_->SavedRegisterSlot(v.location)) {
      // On a big-endian target the low bytes sit at the end of the four-byte slot: a short saved
      // at 0x100 is written at 0x102.
      uint32_t at = *slot + (db_->settings.targetLittleEndian ? 0 : 4 - size);
      return WriteUnsigned(at, size, raw);
    }
    uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
    uint32_t old = env_->ReadRegister(v.location);
    // Bytes above the operand's size survive: storing 0xAB as one byte over 0x12345678 leaves
    // 0x123456AB.
    env_->WriteRegister(v.location, (old & ~mask) | (raw & mask));
    return true;
  }
  ValueLocation where = GetValueLocation(v);
  return WriteUnsigned(where.address, size, raw);
}

// Works on the record in place. An operand without a location has nothing to read, so the result
// just tells whether it already carries a value.
bool ValueAccess::LoadValue(ValueRecord& v) {
  if (!v.IsLocated()) return v.HasValue();
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(v.type);
  if (types.PointerClass(type) == 'u') {  // a reference: its target is the value
    uint32_t target = 0;
    if (!ReadScalar(v, 4, target)) return false;
    // The record now points at the referenced object, while v.type still names the reference; from
    // here on the local type decides.
    v.locationKind = kAddressLocation;
    v.location = target;
    type = types.Resolve(types.PointerTarget(type));
  }
  // Cleared before the type is examined, so a later failure or a type that loads nothing leaves no
  // stale value flag behind.
  v.flags = 0;
  if (types.PointerTarget(type)) {
    if (!ReadScalar(v, types.SizeOf(type), v.value)) return false;
    v.flags = kHoldsPointer;
    return true;
  }
  uint8_t kind = types.KindOf(type);
  if (kind == desc::kArray) {
    // An array stands for the address of its first element, as in C, so no target memory is read.
    v.value = GetValueLocation(v).address;
    v.flags = kHoldsPointer;
    return true;
  }
  if (kind == desc::kStruct || kind == desc::kClass || kind == desc::kFunction) return true;
  if (kind == desc::kEnum) type = types.Resolve(types.EnumUnderlying(type));
  if (kind == desc::kOther) type = BasicType(kUInt);
  if (!IsBasicType(type)) return false;
  const BasicTypeInfo& basic = kBasicTypes[BasicNumber(type)];
  if (basic.valueKind == 0) return false;
  unsigned n = BasicNumber(type);
  bool signedSmall = n == kChar || n == kShort;
  // Tested before the size limit below, so a field inside an 8-byte integer still loads its low 32
  // bits although a plain 8-byte integer loads nothing.
  if (v.bitField) {
    uint64_t field = 0;
    if (!ReadBitField(v, n, field)) return false;
    v.value = uint32_t(field);  // the evaluator computes in 32 bits; the display reads the field whole
    v.flags = kHoldsValue;
    return true;
  }
  if (basic.size == 0 || basic.size > 4) return true;  // void, double and 8-byte integers load nothing
  uint32_t raw = 0;
  if (!ReadScalar(v, basic.size, raw)) return false;
  // A short read as 0xFFFE becomes 0xFFFFFFFE, so the 32-bit value is -2 as well. Wider and
  // unsigned types need no change.
  v.value = signedSmall ? SignExtend(raw, 8 * basic.size) : raw;
  v.flags = kHoldsValue;
  return true;
}

// Stores by the destination's type and leaves in dest the value as it would read back, not the
// source's value. Floating-point destinations are refused here and belong to AssignFloat.
bool ValueAccess::AssignValue(ValueRecord& dest, const ValueRecord& source) {
  if (!dest.IsLocated() || !source.HasValue()) return false;
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(dest.type);
  uint32_t size;
  bool signedSmall = false, signedField = false;
  if (types.PointerTarget(type)) {
    size = types.SizeOf(type);
  } else {
    uint8_t kind = types.KindOf(type);
    if (kind == desc::kEnum) type = types.Resolve(types.EnumUnderlying(type));
    if (kind == desc::kOther) type = BasicType(kUInt);
    if (!IsBasicType(type)) return false;  // aggregates cannot be assigned
    unsigned n = BasicNumber(type);
    if (n == kFloat || n == kDouble) return false;
    size = kBasicTypes[n].size;
    signedSmall = n == kChar || n == kShort;
    signedField = IsSignedInteger(n);
  }
  uint32_t value = source.value;
  if (dest.bitField) {
    const uint32_t width = dest.bitField >> 8 & 0xFF, position = dest.bitField & 0xFF;
    if (dest.locationKind == kRegisterLocation || width == 0 || size == 0 || size > 8 || position + width > 8 * size)
      return false;
    // The 32-bit value widens as the field's own type would take it.
    const uint64_t mask = FieldMask(width);
    // A value of 0xFFFFFFFF fills a signed 40-bit field with ones, but an unsigned one receives
    // 0x00FFFFFFFF.
    const uint64_t field = (signedField ? uint64_t(int64_t(int32_t(value))) : uint64_t{value}) & mask;
    const uint32_t address = GetValueLocation(dest).address;
    uint64_t unit = 0;
    if (!ReadUnit(address, size, unit)) return false;
    // Clears the field's own bits and keeps the rest: writing 0 to 3 bits at position 2 of 0xFF
    // gives 0xE3.
    unit = (unit & ~(mask << position)) | (field << position);
    if (!WriteUnit(address, size, unit)) return false;
    dest.value = uint32_t(signedField ? SignExtend64(field, width) : field);
    dest.flags = kHoldsValue;
    return true;
  }
  if (size == 0 || size > 4) return false;
  if (!WriteScalar(dest, size, value)) return false;
  if (size < 4) value &= (1u << (8 * size)) - 1;
  // Assigning 0x1FF to a signed char stores 0xFF, so the record reports -1.
  dest.value = signedSmall ? SignExtend(value, 8 * size) : value;
  dest.flags = types.PointerTarget(type) ? kHoldsPointer : kHoldsValue;
  return true;
}

int ValueAccess::FloatKindOf(const ValueRecord& v) const {
  TypeIndex type = db_->types.Resolve(v.type);
  // A basic type code can also denote a pointer to that type; such a pointer to float is not a
  // float.
  if (!IsBasicType(type) || IsBasicPointer(type)) return 0;
  unsigned n = BasicNumber(type);
  return n == kFloat ? 14 : n == kDouble ? 15 : 0;
}

bool ValueAccess::ReadFloatValue(const ValueRecord& v, double& out) {
  int kind = FloatKindOf(v);
  if (!kind) return false;
  uint64_t bits = 0;
  if (v.locationKind == kRegisterLocation) {
    if (v.location < kFirstFpuRegister) return false;
    std::optional<uint64_t> fpu = env_->ReadFpuRegister(v.location - kFirstFpuRegister);
    if (!fpu) return false;
    bits = *fpu;
  } else if (!v.IsLocated()) {
    // Without a location, the value field holds the bit pattern of the float, the same form
    // AssignFloat leaves in dest.value.
    bits = v.value;
  } else {
    uint32_t address = GetValueLocation(v).address, low = 0, high = 0;
    if (kind == 14) {
      if (!ReadUnsigned(address, 4, low)) return false;
    } else {
      // The word at the lower address is the low word on little-endian targets.
      bool little = db_->settings.targetLittleEndian;
      uint32_t first = 0, second = 0;
      if (!ReadUnsigned(address, 4, first) || !ReadUnsigned(address + 4, 4, second)) return false;
      low = little ? first : second;
      high = little ? second : first;
    }
    bits = uint64_t(high) << 32 | low;
  }
  if (kind == 14) {
    float f;
    uint32_t word = uint32_t(bits);
    std::memcpy(&f, &word, 4);
    out = f;
  } else {
    std::memcpy(&out, &bits, 8);
  }
  return true;
}

// Sends the value's bit pattern, not a converted integer: 1.0 goes to a float as 0x3F800000. For a
// float, dest also takes that pattern; for a double the record stays unchanged.
bool ValueAccess::AssignFloat(ValueRecord& dest, double value) {
  TypeIndex type = db_->types.Resolve(dest.type);
  if (!IsBasicType(type) || IsBasicPointer(type) || dest.locationKind == kRegisterLocation) return false;
  uint32_t address = GetValueLocation(dest).address;
  if (BasicNumber(type) == kFloat) {
    float f = float(value);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    if (!WriteUnsigned(address, 4, bits)) return false;
    dest.value = bits;
    dest.flags = kHoldsValue;
    return true;
  }
  if (BasicNumber(type) != kDouble) return false;
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  bool little = db_->settings.targetLittleEndian;
  uint32_t low = uint32_t(bits), high = uint32_t(bits >> 32);
  return WriteUnsigned(address, 4, little ? low : high) && WriteUnsigned(address + 4, 4, little ? high : low);
}

bool ValueAccess::IndexValue(ValueRecord& v, int32_t index) {
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(v.type);
  if (types.KindOf(type) == desc::kArray) {
    TypeIndex element = types.ArrayElement(type);
    uint32_t base = v.IsLocated() ? GetValueLocation(v).address : v.value;
    v.locationKind = kAddressLocation;
    // The product wraps at 32 bits, so index -1 with 4-byte elements adds 0xFFFFFFFC and steps
    // back 4 bytes.
    v.location = base + uint32_t(index) * types.SizeOf(element);
    v.type = element;
    v.flags = 0;
    v.bitField = 0;
    return true;
  }
  TypeIndex target = types.PointerTarget(type);
  if (!target || types.PointerClass(type) == 'u') return false;
  uint32_t pointer = 0;
  // A pointer that was already loaded or computed is used as it is; otherwise it is read from its
  // variable first.
  if (v.HasValue()) {
    pointer = v.value;
  } else if (!ReadScalar(v, types.SizeOf(type), pointer)) {
    return false;
  }
  v.locationKind = kAddressLocation;
  v.location = pointer + uint32_t(index) * types.SizeOf(target);
  v.type = target;
  v.flags = 0;
  v.bitField = 0;
  return true;
}

// Returns 0 when no such global exists, and callers take 0 as missing.
uint32_t ValueAccess::LookupQualifiedName(std::string_view className, std::string_view member) {
  std::string qualified(className);
  qualified += "::";
  qualified += member;
  uint32_t address = 0;
  return db_->globals.LookupAddress(qualified, address) ? address : 0;
}

// Searches the type's own members before descending into its bases, so a derived member hides a
// base member of the same name. Offsets add up on the way down: a base at 8, its base at 4 and a
// member at 2 move the location by 14. The record changes on a match alone, so a failed branch
// leaves it fit for the next base.
bool ValueAccess::SelectIn(ValueRecord& v, TypeIndex type, std::string_view name, uint32_t baseOffset, int depth) {
  if (depth > 16) return false;
  StructLayout layout = db_->types.Layout(type);
  if (!layout.valid) return false;
  for (const MemberInfo& m : layout.members) {
    if (m.refTag != desc::kTypeRef || m.name != name) continue;
    if (m.place == MemberInfo::Place::Static) {
      uint32_t address = LookupQualifiedName(m.staticClass, m.name);
      if (!address) return false;
      // A static member lives at its global's address, so the object's location is dropped and
      // just the precedence carries over.
      v = ValueRecord{kFixedLocation, 0, address, m.type, 0, v.precedence, 0, 0};
      return true;
    }
    v.location += baseOffset + m.offset;
    v.type = m.type;
    v.bitField = m.place == MemberInfo::Place::BitField ? m.bitField : 0;
    v.flags = 0;
    return true;
  }
  for (const MemberInfo& m : layout.members) {
    if (m.refTag == desc::kTypeRef) continue;
    if (SelectIn(v, m.type, name, baseOffset + m.offset, depth + 1)) return true;
  }
  return false;
}

bool ValueAccess::SelectMember(ValueRecord& v, std::string_view name) {
  // Members are reached by adding offsets to an address, which a register operand does not have.
  if (!v.IsLocated() || v.locationKind == kRegisterLocation) return false;
  return SelectIn(v, v.type, name, 0, 0);
}

}  // namespace melotax
