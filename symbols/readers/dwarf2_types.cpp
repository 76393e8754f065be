#include <unordered_set>

#include "symbols/readers/dwarf2_info_reader.h"

// Type descriptors built from DWARF entries: base types, structures and
// their members, enumerations, arrays and function types.
namespace melotax::dwarf2 {

TypeIndex BaseTypeOf(uint32_t encoding, uint32_t size) {
  auto bySize = [size](TypeIndex one, TypeIndex two, TypeIndex four, TypeIndex eight) {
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

std::string NumberField(uint32_t value) {
  uint8_t field[5];
  return std::string(reinterpret_cast<const char*>(field), EncodeNumberField(field, value));
}

std::string SizeField(uint32_t value) {
  uint8_t field[5];
  return std::string(reinterpret_cast<const char*>(field), EncodeSizeField(field, value));
}

void AppendName(std::string& out, std::string_view name) { AppendNameField(out, name.substr(0, 255)); }

OpenEntry InfoReader::OpenStructure(uint32_t offset, uint32_t tag, const Entry& e, bool children) {
  OpenEntry open;
  const TypeIndex index = map_.IndexFor(offset, db_.types);
  // The descriptor does not tell a union from a struct; the table keeps it beside.
  if (tag != dw::kClassType) db_.types.NoteAggregateKind(index, tag == dw::kUnionType);
  Builder b{index, {char(tag == dw::kClassType ? desc::kClass : desc::kStruct)}, 0};
  // A struct only declared here has neither members nor a size, but its tag
  // still names it.
  b.bytes += SizeField(e.byteSize == kNone ? 0 : e.byteSize);
  b.bytes += char(desc::kSize16);
  b.countPos = b.bytes.size();
  b.bytes.append(2, '\0');
  AppendName(b.bytes, e.name);
  if (!children) {
    Store(index, b.bytes);
    return open;
  }
  if (builders_.size() >= kMaxNestedBuilders) FailFormat(LoadDetail::NestedStructures);
  builders_.push_back(std::move(b));
  open.builder = true;
  return open;
}

OpenEntry InfoReader::OpenEnumeration(uint32_t offset, const Entry& e) {
  if (builders_.size() >= kMaxNestedBuilders) FailFormat(LoadDetail::NestedStructures);
  Builder b{map_.IndexFor(offset, db_.types), {char(desc::kEnum)}, 0};
  TypeIndex underlying = e.byteSize == 1 ? BasicType(kChar) : e.byteSize == 2 ? BasicType(kShort) : kIntType;
  AppendTypeRef(b.bytes, underlying);
  AppendName(b.bytes, StripUnderscore(e.name));
  builders_.push_back(std::move(b));
  OpenEntry open;
  open.builder = true;
  return open;
}

void InfoReader::AddMember(const Entry& e, bool base) {
  if (builders_.empty() || builders_.back().countPos == 0) return;
  Builder& b = builders_.back();
  if (b.bytes.size() >= kMemberRoom) return;
  AppendTypeRef(b.bytes, e.type, base ? desc::kBaseRef : desc::kTypeRef);
  if (b.members < 0xFFFF) ++b.members;
  AppendName(b.bytes, base ? std::string_view{} : e.name);
  uint32_t offset = e.location.value;
  // The bit offset counts from the top of the storage unit, whose size is the member's byte size.
  uint32_t unitBits = e.byteSize != kNone ? e.byteSize * 8 : e.bitSize != kNone && e.bitSize > 32 ? 64 : 32;
  uint32_t bitOffset = e.bitOffset == kNone ? 0 : e.bitOffset;
  // A field that fills its whole unit is a plain member.
  bool bitField = !base && e.bitSize != kNone && !(bitOffset == 0 && e.bitSize == unitBits);
  if (!bitField) {
    b.bytes += NumberField(offset);
    return;
  }
  if (unitBits > 64 || e.bitSize == 0 || e.bitSize > unitBits || bitOffset > unitBits - e.bitSize)
    FailFormat(LoadDetail::BitFieldOutside);
  b.bytes += char(desc::kBitField);
  if (offset != 0) {
    b.bytes += char(desc::kNumber32);
    for (int i = 0; i < 4; ++i) b.bytes += char(offset >> (8 * i));
  }
  b.bytes += char(e.bitSize);
  b.bytes += char(unitBits - bitOffset - e.bitSize);
}

void InfoReader::Close(const OpenEntry& open) {
  if (open.skip) return;
  if (open.builder) {
    Builder b = std::move(builders_.back());
    builders_.pop_back();
    if (b.countPos) {
      b.bytes[b.countPos] = char(b.members);
      b.bytes[b.countPos + 1] = char(b.members >> 8);
    }
    Store(b.index, b.bytes);
  }
  if (open.array) {
    TypeIndex element = open.element;
    if (dims_.size() == open.dimsStart) dims_.push_back(0);
    for (size_t i = dims_.size(); i-- > open.dimsStart;) {
      std::string d{char(desc::kArray)};
      d += SizeField(dims_[i]);
      AppendTypeRef(d, element);
      TypeIndex index = i == open.dimsStart ? open.arrayIndex : db_.types.ReserveIndex();
      if (!index) FailFull(LoadDetail::NoRoomTypes);
      Store(index, d);
      element = index;
    }
    dims_.resize(open.dimsStart);
  }
  if (open.function >= 0) {
    const FunctionBuilder& f = functions_[size_t(open.function)];
    Store(f.index, f.bytes);
    functions_.resize(size_t(open.function));
  }
  if (open.tag == dw::kCompileUnit && root_) FinishUnit();
}

void InfoReader::CheckValueChains() {
  std::unordered_set<TypeIndex> acyclic;
  for (TypeIndex start : created_) {
    std::unordered_set<TypeIndex> path;
    for (TypeIndex t = start; t >= kFirstDerivedType && !acyclic.count(t);) {
      if (!path.insert(t).second) FailFormat(LoadDetail::TypeRefersToItself);
      std::string_view d = db_.types.Descriptor(t);
      if (d.empty()) break;
      DescriptorCursor c(d);
      uint8_t kind = c.Peek();
      TypeIndex next = kNoType;
      if (kind == desc::kTypeRef) {
        c.TypeRef(next);
      } else if (kind == desc::kArray) {
        c.Byte();
        c.SizeBytes();
        c.TypeRef(next);
      } else if (kind == desc::kPointer && c.Peek(1) == 'u') {
        c.Seek(2);
        c.TypeRef(next);
      }
      t = next;
    }
    acyclic.insert(path.begin(), path.end());
  }
  created_.clear();
}

}  // namespace melotax::dwarf2
