#include "symbols/eval/value_access.h"

#include <cstring>

namespace melotax {

namespace {
constexpr uint32_t kFirstFpuRegister = 32;
}

// Shift of a bit-field inside the aligned word that holds it. A field's
// position counts from the low end of its storage unit (unitSize bytes at the
// address); in a big-endian word that unit sits at the high end.
uint32_t ValueAccess::BitFieldShift(uint32_t address, uint32_t position, uint32_t unitSize) const {
  uint32_t misalignment = address & 3;
  if (db_->settings.targetLittleEndian) return (position + 8 * misalignment) & 31;
  uint32_t unit = unitSize == 0 || unitSize > 4 - misalignment ? 4 - misalignment : unitSize;
  return (position + 8 * (4 - misalignment - unit)) & 31;
}

uint32_t SignExtend(uint32_t value, uint32_t bits) {
  if (bits == 0 || bits >= 32) return value;
  uint32_t sign = 1u << (bits - 1);
  value &= (sign << 1) - 1;
  return (value ^ sign) - sign;
}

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

ValueLocation ValueAccess::GetValueLocation(const ValueRecord& v) {
  switch (v.locationKind) {
    case kFrameLocation:
      if ((db_->settings.debugFormat & 1) && v.baseRegisterPlus1)
        return {env_->FrameRegister(v.baseRegisterPlus1 - 1) + v.location, false};
      return {frameBase_ + v.location, false};
    case kRegisterLocation:
      return {v.location < kFirstFpuRegister ? env_->FrameRegister(v.location) : 0, true};
    default:
      return {v.location, false};
  }
}

bool ValueAccess::ReadScalar(const ValueRecord& v, uint32_t size, uint32_t& raw) {
  if (v.locationKind == kRegisterLocation && v.location >= kFirstFpuRegister) {
    std::optional<uint64_t> fpu = env_->ReadFpuRegister(v.location - kFirstFpuRegister);
    if (!fpu) return false;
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
    if (std::optional<uint32_t> slot = env_->SavedRegisterSlot(v.location)) {
      uint32_t at = *slot + (db_->settings.targetLittleEndian ? 0 : 4 - size);
      return WriteUnsigned(at, size, raw);
    }
    uint32_t mask = size >= 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
    uint32_t old = env_->ReadRegister(v.location);
    env_->WriteRegister(v.location, (old & ~mask) | (raw & mask));
    return true;
  }
  ValueLocation where = GetValueLocation(v);
  return WriteUnsigned(where.address, size, raw);
}

bool ValueAccess::LoadValue(ValueRecord& v) {
  if (!v.IsLocated()) return v.HasValue();
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(v.type);
  if (types.PointerClass(type) == 'u') {  // a reference: its target is the value
    uint32_t target = 0;
    if (!ReadScalar(v, 4, target)) return false;
    v.locationKind = kAddressLocation;
    v.location = target;
    type = types.Resolve(types.PointerTarget(type));
  }
  v.flags = 0;
  if (types.PointerTarget(type)) {
    if (!ReadScalar(v, types.SizeOf(type), v.value)) return false;
    v.flags = kHoldsPointer;
    return true;
  }
  uint8_t kind = types.KindOf(type);
  if (kind == desc::kArray) {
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
  if (v.bitField) {
    ValueLocation where = GetValueLocation(v);
    uint32_t width = v.bitField >> 8 & 0xFF, position = v.bitField & 0xFF;
    uint32_t word = 0;
    if (where.isRegister) {
      word = where.address >> (position & 31);
    } else {
      if (!ReadUnsigned(where.address & ~3u, 4, word)) return false;
      word >>= BitFieldShift(where.address, position, basic.size);
    }
    word &= width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    v.value = signedSmall || n == kInt ? SignExtend(word, width) : word;
    v.flags = kHoldsValue;
    return true;
  }
  if (basic.size == 0 || basic.size > 4) return true;  // void, double and 8-byte integers load nothing
  uint32_t raw = 0;
  if (!ReadScalar(v, basic.size, raw)) return false;
  v.value = signedSmall ? SignExtend(raw, 8 * basic.size) : raw;
  v.flags = kHoldsValue;
  return true;
}

bool ValueAccess::AssignValue(ValueRecord& dest, const ValueRecord& source) {
  if (!dest.IsLocated() || !source.HasValue()) return false;
  const TypeTable& types = db_->types;
  TypeIndex type = types.Resolve(dest.type);
  uint32_t size;
  bool signedSmall = false, signedInt = false;  // signed int bit-fields read back negative too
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
    signedInt = n == kInt;
  }
  if (size == 0 || size > 4) return false;
  uint32_t value = source.value;
  if (dest.bitField) {
    uint32_t width = dest.bitField >> 8 & 0xFF, position = dest.bitField & 0xFF;
    uint32_t mask = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    value &= mask;
    if (dest.locationKind == kRegisterLocation) return false;
    uint32_t address = GetValueLocation(dest).address;
    uint32_t shift = BitFieldShift(address, position, size);
    uint32_t word = 0;
    if (!ReadUnsigned(address & ~3u, 4, word)) return false;
    word = (word & ~(mask << shift)) | (value << shift);
    if (!WriteUnsigned(address & ~3u, 4, word)) return false;
    dest.value = signedSmall || signedInt ? SignExtend(value, width) : value;
    dest.flags = kHoldsValue;
    return true;
  }
  if (!WriteScalar(dest, size, value)) return false;
  if (size < 4) value &= (1u << (8 * size)) - 1;
  dest.value = signedSmall ? SignExtend(value, 8 * size) : value;
  dest.flags = types.PointerTarget(type) ? kHoldsPointer : kHoldsValue;
  return true;
}

int ValueAccess::FloatKindOf(const ValueRecord& v) const {
  TypeIndex type = db_->types.Resolve(v.type);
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
    v.location = base + uint32_t(index) * types.SizeOf(element);
    v.type = element;
    v.flags = 0;
    v.bitField = 0;
    return true;
  }
  TypeIndex target = types.PointerTarget(type);
  if (!target || types.PointerClass(type) == 'u') return false;
  uint32_t pointer = 0;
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

uint32_t ValueAccess::LookupQualifiedName(std::string_view className, std::string_view member) {
  std::string qualified(className);
  qualified += "::";
  qualified += member;
  uint32_t address = 0;
  return db_->globals.LookupAddress(qualified, address) ? address : 0;
}

bool ValueAccess::SelectIn(ValueRecord& v, TypeIndex type, std::string_view name, uint32_t baseOffset, int depth) {
  if (depth > 16) return false;
  StructLayout layout = db_->types.Layout(type);
  if (!layout.valid) return false;
  for (const MemberInfo& m : layout.members) {
    if (m.refTag != desc::kTypeRef || m.name != name) continue;
    if (m.place == MemberInfo::Place::Static) {
      uint32_t address = LookupQualifiedName(m.staticClass, m.name);
      if (!address) return false;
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
  if (!v.IsLocated() || v.locationKind == kRegisterLocation) return false;
  return SelectIn(v, v.type, name, 0, 0);
}

}  // namespace melotax
