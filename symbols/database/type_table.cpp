/*
 * Answers questions about types by decoding their descriptors afresh on each query. A derived type
 * number leads through its slot to a pool handle and from there to descriptor bytes, which a
 * DescriptorCursor reads field by field; basic types are answered from kBasicTypes. Slots are
 * filled by LoadPages and SetDescriptor, or by NewEntry for pointers and arrays built on demand.
 * Queries about a type's form strip typedefs with Resolve first, and a failed look-up gives an
 * empty view, kNoType or 0, which the next step accepts.
 */
#include "symbols/database/type_table.h"

#include <cstring>

namespace melotax {

// clang-format off
const BasicTypeInfo kBasicTypes[16] = {
    {"char", 1, 2},   {"short", 2, 4},  {"int", 4, 6},     {"long long", 8, 7},
    {"uchar", 1, 8},  {"ushort", 2, 10}, {"uint", 4, 12},  {"unsigned long long", 8, 13},
    {"float", 4, 14}, {"double", 8, 15}, {nullptr, 0, 0},  {nullptr, 0, 0},
    {nullptr, 0, 0},  {nullptr, 0, 0},  {"bool", 1, 3},    {"void", 0, 1},
};
// clang-format on

TypeTable::TypeTable(SymbolArena& arena, StringPool& pool, const SymbolSettings& settings, unsigned limit)
    : pool_(&pool), settings_(&settings), slots_(arena, 2 * limit) {}

void TypeTable::Clear() {
  slots_.Clear();
  count_ = 0;
  // Both maps refer to type numbers of the old table and would give wrong answers for the new one.
  built_.clear();
  unionFacts_.clear();
}

// IsUnion looks the fact up after Resolve, so type must be the aggregate's own number, not that of
// a typedef.
void TypeTable::NoteAggregateKind(TypeIndex type, bool isUnion) { unionFacts_[type] = isUnion; }

bool TypeTable::IsUnion(TypeIndex type) const {
  type = Resolve(type);
  if (KindOf(type) != desc::kStruct) return false;
  if (auto fact = unionFacts_.find(type); fact != unionFacts_.end()) return fact->second;
  // A descriptor that came without the fact: more than one member, all at offset 0.
  StructLayout layout = Layout(type);
  bool isUnion = layout.members.size() > 1;
  for (const MemberInfo& m : layout.members) isUnion = isUnion && m.offset == 0;
  return isUnion;
}

bool TypeTable::Grow() { return slots_.Grow(); }

bool TypeTable::LoadPages(const uint8_t* data, size_t pages, uint32_t count) {
  // Checked before Clear, so a count too large for the pages leaves the old table as it was.
  if (count > pages * kSlotsPerPage) return false;
  Clear();
  for (size_t p = 0; p < pages; ++p) {
    // A failure here leaves count_ at 0, so the pages already copied name no types.
    if (!Grow()) return false;
    std::memcpy(&slots_.At(uint32_t(p * kSlotsPerPage)), data + p * kSlotsPerPage * 4, kSlotsPerPage * 4);
  }
  count_ = count;
  return true;
}

TypeIndex TypeTable::ReserveIndex() {
  while (count_ / kSlotsPerPage >= slots_.PageCount())
    if (!Grow()) return kNoType;
  return kFirstDerivedType + count_++;
}

bool TypeTable::SetDescriptor(TypeIndex type, PoolHandle handle) {
  if (type < kFirstDerivedType || type - kFirstDerivedType >= count_) return false;
  slots_.At(type - kFirstDerivedType) = handle;
  return true;
}

TypeIndex TypeTable::NewEntry(std::string_view descriptor) {
  // Equal bytes share one number, so repeating a cast takes no new room. Only types built here are
  // matched, not loaded ones.
  if (auto known = built_.find(std::string(descriptor)); known != built_.end()) return known->second;
  if (count_ == 0) {
    // The page must exist before count_ claims 32 entries, because Slot reads any index below
    // count_. The first type built in an empty table is kFirstDerivedType + 32.
    if (slots_.PageCount() == 0 && !Grow()) return kNoType;
    count_ = 32;
  }
  // The text goes in first, so a full pool uses up no type number.
  PoolHandle handle = pool_->AddString(descriptor);
  if (!handle) return kNoType;
  TypeIndex type = ReserveIndex();
  if (type) {
    SetDescriptor(type, handle);
    built_.emplace(descriptor, type);
  }
  return type;
}

TypeIndex TypeTable::MakePointer(TypeIndex target, uint8_t pointerClass) {
  std::string d{char(desc::kPointer), char(pointerClass)};
  AppendTypeRef(d, target);
  return NewEntry(d);
}

TypeIndex TypeTable::MakeArray(TypeIndex element, uint32_t count) {
  // DWARF programs keep element counts in the size field, the others total sizes.
  uint32_t sizeValue = (settings_->debugFormat & 1) ? count : count * SizeOf(element);
  // Three ints are stored as 12 bytes, that is 96 bits, or as the count 3, coded as 24, for DWARF.
  // Five bytes is the longest form EncodeSizeField writes.
  uint8_t field[5];
  std::string d{char(desc::kArray)};
  d.append(reinterpret_cast<const char*>(field), EncodeSizeField(field, sizeValue));
  AppendTypeRef(d, element);
  return NewEntry(d);
}

PoolHandle TypeTable::Slot(TypeIndex type) const {
  if (type < kFirstDerivedType || type == kPlainNumber || type - kFirstDerivedType >= count_) return 0;
  return slots_.At(type - kFirstDerivedType);
}

std::string_view TypeTable::Descriptor(TypeIndex type) const {
  PoolHandle handle = Slot(type);
  return handle ? pool_->Entry(handle) : std::string_view{};
}

uint8_t TypeTable::KindOf(TypeIndex type) const {
  std::string_view d = Descriptor(type);
  return d.empty() ? 0 : uint8_t(d[0]);
}

TypeIndex TypeTable::Resolve(TypeIndex type) const {
  // A basic type or one without a descriptor ends the walk and is returned as it is. A chain of 64
  // or more typedefs is treated as a loop.
  for (int depth = 0; depth < 64; ++depth) {
    if (type == kPlainNumber) return kNoType;
    std::string_view d = Descriptor(type);
    if (d.empty() || uint8_t(d[0]) != desc::kTypedef) return type;
    DescriptorCursor c(d);
    if (!c.TypeRef(type)) return kNoType;
  }
  return kNoType;  // a typedef loop
}

TypeIndex TypeTable::PointerTarget(TypeIndex type) const {
  type = Resolve(type);
  // A basic pointer keeps its mark in bits 0x60 of the number; clearing them leaves the basic
  // type.
  if (IsBasicPointer(type)) return type & ~0x60u;
  std::string_view d = Descriptor(type);
  if (d.size() < 2 || uint8_t(d[0]) != desc::kPointer) return kNoType;
  DescriptorCursor c(d, 2);
  TypeIndex target = kNoType;
  return c.TypeRef(target) ? target : kNoType;
}

uint8_t TypeTable::PointerClass(TypeIndex type) const {
  type = Resolve(type);
  if (IsBasicPointer(type)) return 's';
  std::string_view d = Descriptor(type);
  return d.size() >= 2 && uint8_t(d[0]) == desc::kPointer ? uint8_t(d[1]) : 0;
}

TypeIndex TypeTable::ArrayElement(TypeIndex type) const {
  std::string_view d = Descriptor(Resolve(type));
  if (d.empty() || uint8_t(d[0]) != desc::kArray) return kNoType;
  DescriptorCursor c(d, 1);
  // The size field varies in length and must be read to reach the element reference behind it.
  c.SizeBytes();
  TypeIndex element = kNoType;
  return c.TypeRef(element) ? element : kNoType;
}

// The size field of an array holds its total size, or for DWARF programs its count.
uint32_t TypeTable::ArrayCount(TypeIndex type) const {
  std::string_view d = Descriptor(Resolve(type));
  if (d.empty() || uint8_t(d[0]) != desc::kArray) return 0;
  DescriptorCursor c(d, 1);
  uint32_t stored = c.SizeBytes();
  if (settings_->debugFormat & 1) return stored;
  uint32_t element = SizeOf(ArrayElement(type));
  // An element of unknown size gives a count of 0 instead of a division by zero; 12 bytes of int
  // give 3.
  return element ? stored / element : 0;
}

uint32_t TypeTable::ArrayTotalSize(TypeIndex type) const {
  std::string_view d = Descriptor(Resolve(type));
  if (d.empty() || uint8_t(d[0]) != desc::kArray) return 0;
  DescriptorCursor c(d, 1);
  uint32_t stored = c.SizeBytes();
  return (settings_->debugFormat & 1) ? stored * SizeOf(ArrayElement(type)) : stored;
}

TypeIndex TypeTable::EnumUnderlying(TypeIndex type) const {
  std::string_view d = Descriptor(Resolve(type));
  if (d.empty() || uint8_t(d[0]) != desc::kEnum) return BasicType(kInt);
  DescriptorCursor c(d, 1);
  TypeIndex underlying = kNoType;
  return c.TypeRef(underlying) ? underlying : BasicType(kInt);
}

bool TypeTable::IsStruct(TypeIndex type) const {
  uint8_t kind = KindOf(Resolve(type));
  return kind == desc::kStruct || kind == desc::kClass;
}

uint32_t TypeTable::SizeOf(TypeIndex type) const { return SizeAt(type, 0); }

// Descriptors come from program files: a type that contains itself gets no size.
uint32_t TypeTable::SizeAt(TypeIndex type, int depth) const {
  if (depth > 32) return 0;
  type = Resolve(type);
  if (type == kNoType) return 0;
  if (IsBasicType(type)) return IsBasicPointer(type) ? 4 : kBasicTypes[BasicNumber(type)].size;
  if (settings_->symbolAreaFull) return 0;
  std::string_view d = Descriptor(type);
  if (d.empty()) return 0;
  DescriptorCursor c(d, 1);
  switch (uint8_t(d[0])) {
    case desc::kPointer: {
      uint8_t cls = c.Byte();
      // Class 'u' takes the size of its target, 't' and the values above 'u' take 2 bytes, the
      // rest 4.
      if (cls == 'u') return SizeAt(PointerTarget(type), depth + 1);
      return cls >= 't' ? 2 : 4;
    }
    case desc::kArray: {
      uint32_t stored = c.SizeBytes();
      return (settings_->debugFormat & 1) ? stored * SizeAt(ArrayElement(type), depth + 1) : stored;
    }
    case desc::kStruct:
    case desc::kClass:
      return c.SizeBytes();
    case desc::kEnum:
      return SizeAt(EnumUnderlying(type), depth + 1);
    default:
      return 0;
  }
}

bool TypeTable::IsUnsigned(TypeIndex type) const {
  type = Resolve(type);
  if (type == kNoType) return false;
  if (PointerTarget(type) || KindOf(type) == desc::kArray || KindOf(type) == desc::kOther) return true;
  if (KindOf(type) == desc::kEnum) type = Resolve(EnumUnderlying(type));
  if (!IsBasicType(type)) return false;
  unsigned n = BasicNumber(type);
  return n == kUChar || n == kUShort || n == kUInt || n == kULong64 || n == kBool;
}

// Reads members until one is incomplete. valid is set only when the whole list was read, so
// members may be filled while valid is false.
StructLayout TypeTable::Layout(TypeIndex type) const {
  StructLayout layout;
  std::string_view d = Descriptor(Resolve(type));
  if (d.empty() || (uint8_t(d[0]) != desc::kStruct && uint8_t(d[0]) != desc::kClass)) return layout;
  DescriptorCursor c(d, 1);
  layout.size = c.SizeBytes();
  uint32_t count = c.Count();
  if (!c.Name(layout.tag)) return layout;  // no tag: no members
  size_t listStart = c.Pos();
  // Members come in two layouts: all type references followed by all names and offsets, or each
  // reference directly followed by its name. A reference takes 5 bytes, a tag and a 4-byte index,
  // so a name tag 5 bytes on shows the second form. In the first form with three members the names
  // start 15 bytes behind listStart.
  bool interleaved = settings_->debugFormat == 1 && c.Peek(5) == desc::kName;
  DescriptorCursor refs(d, listStart);
  DescriptorCursor entries(d, interleaved ? listStart : listStart + 5 * size_t(count));
  for (uint32_t i = 0; i < count; ++i) {
    MemberInfo m;
    // When interleaved, both readers must be the same cursor, so that reading one moves the other.
    DescriptorCursor& r = interleaved ? entries : refs;
    if (!r.TypeRef(m.type, &m.refTag)) return layout;
    // A virtual base may carry a number ahead of its name, which has to be passed to reach the
    // name.
    if (interleaved && m.refTag == desc::kVirtualBaseRef &&
        (entries.Peek() == desc::kNumber8 || entries.Peek() == desc::kNumber16 || entries.Peek() == desc::kNumber32))
      entries.Number();
    if (!entries.Name(m.name)) return layout;
    uint8_t place = entries.Peek();
    if (place == desc::kBitField) {
      entries.Byte();
      if (entries.Peek() == desc::kNumber32) {
        entries.Byte();
        m.offset = entries.U32();
      }
      uint16_t width = entries.Byte();
      m.bitField = uint16_t(width << 8 | entries.Byte());
      m.place = MemberInfo::Place::BitField;
    } else if (place == desc::kStatic) {
      entries.Byte();
      uint8_t n = entries.Byte();
      for (uint8_t k = 0; k < n; ++k) m.staticClass.push_back(char(entries.Byte()));
      m.place = MemberInfo::Place::Static;
    } else {
      m.offset = entries.Number();
    }
    while (entries.Peek() >= desc::kNumber8 && entries.Peek() <= desc::kNumber32) entries.Number();
    // Tested before the push, so a member cut off by the end of the descriptor is not listed.
    if (!entries.Ok() || !r.Ok()) return layout;
    layout.members.push_back(std::move(m));
  }
  layout.valid = true;
  return layout;
}

bool TypeTable::EnumName(TypeIndex type, int32_t value, std::string& name) const {
  std::string_view d = Descriptor(Resolve(type));
  if (d.empty() || uint8_t(d[0]) != desc::kEnum) return false;
  DescriptorCursor c(d, 1);
  TypeIndex underlying;
  c.TypeRef(underlying);
  std::string tag, enumerator;
  c.Name(tag);
  // Name and number pairs run until no name follows. If two enumerators share a value, the first
  // wins; a stored 0xFFFFFFFF matches -1.
  while (c.Name(enumerator)) {
    if (int32_t(c.Number()) == value) {
      name = enumerator;
      return true;
    }
  }
  return false;
}

TypeIndex TypeTable::FindStructTag(std::string_view tag) const {
  // Takes the lowest number with this tag; unions kept as structs are found too, typedef names are
  // not.
  for (uint32_t i = 0; i < count_; ++i) {
    TypeIndex type = kFirstDerivedType + i;
    std::string_view d = Descriptor(type);
    if (d.empty() || (uint8_t(d[0]) != desc::kStruct && uint8_t(d[0]) != desc::kClass)) continue;
    DescriptorCursor c(d, 1);
    c.SizeBytes();
    c.Count();
    std::string name;
    if (c.Name(name) && name == tag) return type;
  }
  return kNoType;
}

bool TypeTable::Compatible(TypeIndex a, TypeIndex b, int depth) const {
  // Ends the recursion for types that point back to themselves, such as list nodes: sixteen levels
  // without a difference count as equal.
  if (depth >= 16) return true;
  a = Resolve(a);
  b = Resolve(b);
  if (a == b) return true;
  if (IsBasicType(a) || IsBasicType(b) || a == kNoType || b == kNoType) return false;
  std::string_view da = Descriptor(a), db = Descriptor(b);
  // Tags and member names are not compared, but their lengths count, because they are part of the
  // descriptor.
  if (da.size() != db.size() || da.empty() || da[0] != db[0]) return false;
  switch (uint8_t(da[0])) {
    case desc::kArray:
      return SizeOf(a) == SizeOf(b) && Compatible(ArrayElement(a), ArrayElement(b), depth + 1);
    case desc::kPointer:
      return da[1] == db[1] && Compatible(PointerTarget(a), PointerTarget(b), depth + 1);
    case desc::kStruct:
    case desc::kClass: {
      StructLayout la = Layout(a), lb = Layout(b);
      if (la.size != lb.size || la.members.size() != lb.members.size()) return false;
      for (size_t i = 0; i < la.members.size(); ++i) {
        if (la.members[i].refTag != lb.members[i].refTag) return false;
        if (!Compatible(la.members[i].type, lb.members[i].type, depth + 1)) return false;
      }
      return true;
    }
    // Enums, functions and the remaining kinds match on kind and descriptor length alone.
    default:
      return true;
  }
}

}  // namespace melotax
