// Type descriptors from DWARF 1 entries: fundamental and modified types,
// subscript data, structures with their members, and enumerations.
#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/dwarf1_info_reader.h"
#include "symbols/readers/reader_support.h"

namespace melotax::dwarf1 {

// The table is indexed by the type number. Long types share the int entries: 10 gives kInt and 12
// gives kUInt. Numbers in the table without a type give kNoType, while those from 24 up give char.
TypeIndex FundamentalType(uint32_t value) {
  static constexpr TypeIndex kTable[24] = {
      kNoType,
      BasicType(kChar),
      BasicType(kChar),
      BasicType(kUChar),
      BasicType(kShort),
      BasicType(kShort),
      BasicType(kUShort),
      BasicType(kInt),
      BasicType(kInt),
      BasicType(kUInt),
      BasicType(kInt),
      BasicType(kInt),
      BasicType(kUInt),
      kNoType,
      BasicType(kFloat),
      BasicType(kDouble),
      BasicType(kDouble),
      kNoType,
      kNoType,
      kNoType,
      BasicType(kVoid),
      BasicType(kBool),
      kNoType,
      kNoType,
  };
  return value < 24 ? kTable[value] : BasicType(kChar);
}

// Only works out the slot, so the target may lie further on in the section. Offset 250 gives slot
// 25, the same one StoreForEntry fills when the entry at 250 is built.
TypeIndex InfoReader::Reference(uint32_t offset) {
  if (offset >= debug_.size()) FailFormat(LoadDetail::TypeReferenceOutside, {std::to_string(offset)});
  return map_.IndexFor(offset / kSlotSpacing, db_.types);
}

// Each level is stored as a type of its own, the innermost first; a count of 0 returns the type
// unchanged.
TypeIndex InfoReader::PointerLevels(uint32_t count, TypeIndex type) {
  for (uint32_t i = 0; i < count; ++i) type = types_.Store(descriptor::PointerTo(type));
  return type;
}

// Modifier bytes, then a fundamental type (u16) or an entry's offset (u32).
TypeIndex InfoReader::Modified(std::span<const uint8_t> block, bool userType) {
  size_t baseBytes = userType ? 4 : 2;
  if (block.size() < baseBytes) FailFormat(LoadDetail::ModifiedTypeShort);
  DwarfCursor c(block, little_, LoadDetail::PartModifiedType);
  uint32_t pointers = 0, references = 0;
  // Stops when just the base type is left at the end of the block. Modifiers are counted and their
  // order is not kept: the bytes 1, 1, 2 before type 7 give a reference to a pointer to a pointer
  // to int. Several references make one, and other modifiers are dropped.
  while (c.Remaining() > baseBytes) {
    uint8_t modifier = c.U8();
    pointers += modifier == mod::kPointerTo;
    references += modifier == mod::kReferenceTo;
  }
  TypeIndex type = PointerLevels(pointers, userType ? Reference(c.U32()) : FundamentalType(c.U16()));
  if (references == 0) return type;
  std::string d{char(desc::kPointer), 'u'};
  AppendTypeRef(d, type);
  return types_.Store(d);
}

// The attribute's name also fixes how many bytes follow, so an unknown one can't be stepped over
// and fails.
TypeIndex InfoReader::ElementAttribute(uint16_t name, DwarfCursor& c) {
  switch (name) {
    case at::kFundType:
      return FundamentalType(c.U16());
    case at::kUserDefType:
      return Reference(c.U32());
    case at::kModFundType:
    case at::kModUserDefType:
      return Modified(c.Block(c.U16()), name == at::kModUserDefType);
    default:
      FailFormat(LoadDetail::ElementTypeAttribute, {std::to_string(name)});
  }
}

// Dimensions and variableBound grow together, one element each per subscript, because StoreArray
// reads them by the same index.
void InfoReader::ReadSubscripts(std::span<const uint8_t> block, Entry& e) {
  DwarfCursor c(block, little_, LoadDetail::PartSubscriptData);
  e.hasSubscripts = true;
  while (!c.AtEnd()) {
    uint8_t format = c.U8();
    if (format == subscript::kConstantBounds) {
      uint16_t indexType = c.U16();
      if (indexType < 7 || indexType > 12) FailFormat(LoadDetail::ArrayIndexType, {std::to_string(indexType)});
      c.U32();  // the low bound
      uint32_t high = c.U32();
      // The stored value is a count, not a bound: a high bound of 9 gives 10.
      e.dimensions.push_back(high + 1);
      e.variableBound.push_back(false);
    } else if (format == subscript::kVariableHigh) {
      uint16_t indexType = c.U16();
      if (indexType < 7 || indexType > 9) FailFormat(LoadDetail::ArrayIndexType, {std::to_string(indexType)});
      c.U32();
      // An empty block means that no bound is given. StoreArray then makes an array of size 0, but
      // a pointer when the block has content.
      bool variable = c.Block(c.U16()).size() != 0;
      e.dimensions.push_back(0);
      e.variableBound.push_back(variable);
    } else if (format == subscript::kElementType) {
      e.element = ElementAttribute(c.U16(), c);
    } else {
      FailFormat(LoadDetail::SubscriptFormat, {std::to_string(format)});
    }
  }
}

// Each dimension from the last to the first becomes the element of the one before it.
void InfoReader::StoreArray(const Entry& e) {
  std::vector<uint32_t> dims = e.dimensions;
  std::vector<bool> variable = e.variableBound;
  if (dims.empty()) {
    dims.push_back(0);
    variable.push_back(false);
  }
  TypeIndex element = e.element != kNoType ? e.element : BasicType(kInt);
  // For dimensions 2 and 3 over int, the first pass stores an array of 3 ints as a new type and
  // the second an array of 2 of those. Only the outermost goes into the entry's slot, since
  // references to the entry mean the whole array.
  for (size_t i = dims.size(); i-- > 0;) {
    std::string d = variable[i] ? descriptor::PointerTo(element) : descriptor::ArrayOf(element, dims[i]);
    element = types_.Store(d, i == 0 ? map_.IndexFor(e.offset / kSlotSpacing, db_.types) : kNoType);
  }
}

OpenEntry InfoReader::OpenStructure(const Entry& e) {
  using Aggregate = ReaderTypes::Aggregate;
  OpenEntry open;
  Aggregate kind = e.tag == tag::kClass   ? Aggregate::Class
                   : e.tag == tag::kUnion ? Aggregate::Union
                                          : Aggregate::Struct;
  bool children = e.sibling != kNone && e.sibling > e.end;
  // The result must tell whether a builder was added to builders_, because Close takes one off
  // when it is set.
  open.builder = types_.OpenAggregate(builders_, map_.IndexFor(e.offset / kSlotSpacing, db_.types), kind,
                                      e.byteSize == kNone ? 0 : e.byteSize, e.name, children);
  return open;
}

void InfoReader::AddMember(const Entry& e) {
  // Members go to the innermost open structure; with none open they are dropped.
  if (builders_.empty()) return;
  descriptor::MemberListBuilder& b = builders_.back();
  // A member that comes once the room is used up is left out whole and not counted, so the count
  // still matches the bytes.
  if (b.bytes.size() >= descriptor::kMemberRoom) return;
  bool base = e.tag == tag::kInheritance;
  uint8_t ref = !base                                                        ? desc::kTypeRef
                : ctx_.toolchain == kToolchainD && e.memberLocation != kNone ? desc::kVirtualBaseRef
                                                                             : desc::kBaseRef;
  AppendTypeRef(b.bytes, e.type, ref);
  if (b.members < 0xFFFF) ++b.members;
  descriptor::AppendName(b.bytes, base ? std::string_view{} : e.name);
  uint32_t offset = base && e.memberLocation != kNone ? e.memberLocation : e.location.value;
  uint32_t bitOffset = e.bitOffset == kNone ? 0 : e.bitOffset;
  // A size of 32 bits or more in whole bytes at bit offset 0 fills its storage, so it is written
  // as a plain member.
  bool bitField = !base && e.bitSize != kNone && !(bitOffset == 0 && e.bitSize >= 32 && e.bitSize % 8 == 0);
  if (!bitField) {
    b.bytes += descriptor::NumberField(offset);
    return;
  }
  // The bit offset counts from the top of the storage unit, whose size is the member's byte size.
  uint32_t unitBits = e.byteSize == 1 ? 8 : e.byteSize == 2 ? 16 : 32;
  // The size is tested first, so that unitBits - e.bitSize can't wrap.
  if (e.bitSize == 0 || e.bitSize > unitBits || bitOffset > unitBits - e.bitSize)
    FailFormat(LoadDetail::BitFieldOutside);
  // Turned into an offset from the low end: 3 bits at offset 5 in a 4-byte unit start at bit 32 -
  // 5 - 3 = 24.
  b.bytes += descriptor::BitField(offset, uint8_t(e.bitSize), uint8_t(unitBits - bitOffset - e.bitSize));
}

void InfoReader::StoreEnumeration(const Entry& e) {
  if (!e.hasElementList) {
    StoreForEntry(e, TypeRefDescriptor(BasicType(kInt)));
    return;
  }
  uint32_t width = e.byteSize == 1 || e.byteSize == 2 ? e.byteSize : 4;
  std::vector<descriptor::Enumerator> values;
  DwarfCursor c(e.elementList, little_, LoadDetail::PartElementList);
  while (!c.AtEnd()) {
    // Narrow values are sign-extended, so a byte of 0xFF becomes 0xFFFFFFFF, or -1. The value has
    // to be read before the name that follows it.
    uint32_t value = width == 1 ? uint32_t(int8_t(c.U8())) : width == 2 ? uint32_t(int16_t(c.U16())) : c.U32();
    values.push_back({descriptor::WithoutUnderscore(c.CString()), value});
  }
  TypeIndex underlying = e.byteSize == 1 ? BasicType(kChar) : e.byteSize == 2 ? BasicType(kShort) : BasicType(kInt);
  std::string d = descriptor::Enumeration(descriptor::WithoutUnderscore(e.name), underlying, values);
  StoreForEntry(e, d);
}

}  // namespace melotax::dwarf1
