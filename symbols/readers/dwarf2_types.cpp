/*
 * Builds type descriptors from DWARF entries and stores them under the type index reserved for
 * each entry's offset. Opening a structure or enumeration starts a builder, AddMember appends to
 * the innermost one while the children are read, and Close finishes and stores it. Builders, array
 * dimensions and functions are kept on stacks, so entries must be closed in the reverse order of
 * their opening.
 */
#include "symbols/readers/dwarf2_info_reader.h"

// Type descriptors built from DWARF entries: base types, structures and
// their members, enumerations, arrays and function types.
namespace melotax::dwarf2 {

TypeIndex BaseTypeOf(uint32_t encoding, uint32_t size) {
  auto bySize = [size](TypeIndex one, TypeIndex two, TypeIndex four, TypeIndex eight) {
    // Sizes other than 1, 2 and 8 fall back to the four-byte type.
    return size == 1 ? one : size == 2 ? two : size == 8 ? eight : four;
  };
  switch (encoding) {
    case 0:
      return BasicType(kVoid);
    case 1:
    case 3:
      return kNoType;  // addresses and complex numbers have no C type here
    case 2:
      return BasicType(kBool);
    case 4:
      return size == 4 ? BasicType(kFloat) : BasicType(kDouble);
    case 5:
      return bySize(BasicType(kChar), BasicType(kShort), BasicType(kInt), BasicType(kLong64));
    case 6:
      return BasicType(kChar);
    case 7:
      return bySize(BasicType(kUChar), BasicType(kUShort), BasicType(kUInt), BasicType(kULong64));
    case 8:
      return BasicType(kUChar);
    default:
      FailFormat(LoadDetail::BaseTypeEncoding, {std::to_string(encoding)});
  }
}

OpenEntry InfoReader::OpenStructure(uint32_t offset, uint32_t tag, const Entry& e, bool children) {
  using Aggregate = ReaderTypes::Aggregate;
  OpenEntry open;
  Aggregate kind = tag == dw::kClassType   ? Aggregate::Class
                   : tag == dw::kUnionType ? Aggregate::Union
                                           : Aggregate::Struct;
  // The result tells Close whether there is a builder to finish and pop for this entry.
  open.builder = types_.OpenAggregate(builders_, map_.IndexFor(offset, db_.types), kind,
                                      e.byteSize == kNone ? 0 : e.byteSize, e.name, children);
  return open;
}

OpenEntry InfoReader::OpenEnumeration(uint32_t offset, const Entry& e) {
  if (builders_.size() >= kMaxNestedAggregates) FailFormat(LoadDetail::NestedStructures);
  TypeIndex underlying = e.byteSize == 1 ? BasicType(kChar) : e.byteSize == 2 ? BasicType(kShort) : kIntType;
  builders_.push_back({map_.IndexFor(offset, db_.types),
                       descriptor::Enumeration(descriptor::WithoutUnderscore(e.name), underlying, {}), 0});
  OpenEntry open;
  open.builder = true;
  return open;
}

void InfoReader::AddMember(const Entry& e, bool base) {
  if (builders_.empty() || builders_.back().countPos == 0) return;
  descriptor::MemberListBuilder& b = builders_.back();
  // Once the room is used up, further members are left out and the load goes on.
  if (b.bytes.size() >= descriptor::kMemberRoom) return;
  AppendTypeRef(b.bytes, e.type, base ? desc::kBaseRef : desc::kTypeRef);
  if (b.members < 0xFFFF) ++b.members;
  descriptor::AppendName(b.bytes, base ? std::string_view{} : e.name);
  uint32_t offset = e.location.value;
  // The bit offset counts from the top of the storage unit, whose size is the member's byte size.
  uint32_t unitBits = e.byteSize != kNone ? e.byteSize * 8 : e.bitSize != kNone && e.bitSize > 32 ? 64 : 32;
  uint32_t bitOffset = e.bitOffset == kNone ? 0 : e.bitOffset;
  // A field that fills its whole unit is a plain member.
  bool bitField = !base && e.bitSize != kNone && !(bitOffset == 0 && e.bitSize == unitBits);
  if (!bitField) {
    b.bytes += descriptor::NumberField(offset);
    return;
  }
  // The size is compared with the unit before it is subtracted from it; otherwise the unsigned
  // difference could wrap and let a bad offset through.
  if (unitBits > 64 || e.bitSize == 0 || e.bitSize > unitBits || bitOffset > unitBits - e.bitSize)
    FailFormat(LoadDetail::BitFieldOutside);
  // Converts the offset from the top into one from the bottom. A 3-bit field at bit offset 5 of a
  // 4-byte unit starts at bit 32 - 5 - 3 = 24.
  b.bytes += descriptor::BitField(offset, uint8_t(e.bitSize), uint8_t(unitBits - bitOffset - e.bitSize));
}

void InfoReader::Close(const OpenEntry& open) {
  if (open.skip) return;
  if (open.builder) {
    types_.Store(builders_.back().Finish(), builders_.back().index);
    builders_.pop_back();
  }
  if (open.array) {
    TypeIndex element = open.element;
    // An array without dimensions gets one of 0, so that a descriptor is still stored under its
    // index.
    if (dims_.size() == open.dimsStart) dims_.push_back(0);
    // Works from the last dimension to the first. For dimensions 2 and 3 the array of 3 elements
    // is stored first, then the array of 2 of those; the outermost one takes the index that other
    // entries refer to.
    for (size_t i = dims_.size(); i-- > open.dimsStart;) {
      element = types_.Store(descriptor::ArrayOf(element, dims_[i]), i == open.dimsStart ? open.arrayIndex : kNoType);
    }
    dims_.resize(open.dimsStart);
  }
  if (open.function >= 0) {
    const FunctionBuilder& f = functions_[size_t(open.function)];
    types_.Store(f.bytes, f.index);
    // Cuts the stack back to its height before this function, after the descriptor has been
    // stored.
    functions_.resize(size_t(open.function));
  }
  if (open.block) tree_.CloseBlock();
  if (open.tag == dw::kCompileUnit) tree_.Finish();
}

}  // namespace melotax::dwarf2
