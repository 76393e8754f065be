// Type descriptors from COFF type words, tags and typedefs.
#include "symbols/readers/coff_symbol_reader.h"
#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/reader_support.h"

namespace melotax::coff {

namespace {

struct BasicCode {
  TypeIndex type;
  uint32_t size;
};
// By the type word's low four bits; the tags (8 to 10) take their tag's type.
constexpr BasicCode kBasicCodes[16] = {
    {kNoType, 0},           {BasicType(kInt), 0},
    {BasicType(kChar), 1},  {BasicType(kShort), 2},
    {BasicType(kInt), 4},   {BasicType(kInt), 4},
    {BasicType(kFloat), 4}, {BasicType(kDouble), 8},
    {kNoType, 0},           {kNoType, 0},
    {kNoType, 0},           {kNoType, 0},
    {BasicType(kUChar), 1}, {BasicType(kUShort), 2},
    {BasicType(kUInt), 4},  {BasicType(kUInt), 4},
};
constexpr int kDerivedFields = 6;
constexpr int kDimensions = 4;  // an auxiliary entry holds four array dimensions

bool IsTag(uint8_t basic) { return basic == kTypeStruct || basic == kTypeUnion || basic == kTypeEnum; }
bool IsMember(uint8_t storageClass) {
  return storageClass == kMemberOfStruct || storageClass == kMemberOfUnion || storageClass == kBitField ||
         storageClass == kMemberOfEnum;
}

}  // namespace

TypeIndex SymbolReader::TagType(uint32_t tagIndex, uint32_t& size) {
  if (tagIndex >= layout_.header.symbolCount) FailFormat(LoadDetail::TagIndexOutside, {std::to_string(tagIndex)});
  Symbol tag = Read(tagIndex);
  if (tag.storageClass != kStructTag && tag.storageClass != kUnionTag && tag.storageClass != kEnumTag)
    FailFormat(LoadDetail::NotATag, {std::to_string(tagIndex)});
  size = AuxU16(tag, 6);
  return map_.IndexFor(tagIndex / 2, db_.types);
}

// The base type, then the derived-type fields from the innermost (bits 14-15)
// to the outermost (bits 4-5), each level a type of its own.
TypeIndex SymbolReader::TypeOf(const Symbol& s) {
  uint8_t basic = s.type & 15;
  TypeIndex type;
  uint32_t size;
  if (IsTag(basic)) {
    if (s.aux) {
      type = TagType(AuxU32(s, 0), size);
    } else {
      type = BasicType(kInt);
      size = 4;
    }
  } else {
    type = kBasicCodes[basic].type;
    size = kBasicCodes[basic].size;
  }
  lastDescriptor_.clear();
  for (int k = kDerivedFields - 1; k >= 0; --k) {
    std::string d;
    switch (s.type >> (4 + 2 * k) & 3) {
      case kDerivedNone:
        continue;
      case kDerivedPointer:
        d = descriptor::PointerTo(type);
        size = 4;
        break;
      case kDerivedFunction:
        d = descriptor::FunctionReturning(type, 0);
        size = 0;
        break;
      case kDerivedArray: {
        int outer = 0;  // array fields outside this one pick its dimension
        for (int o = 0; o < k; ++o) outer += (s.type >> (4 + 2 * o) & 3) == kDerivedArray;
        uint32_t dimension = outer < kDimensions ? AuxU16(s, 8 + 2 * uint32_t(outer)) : 0;
        uint64_t total = uint64_t(size) * dimension;
        if (total == 0 || total > 0xFFFFFFFF) return kNoType;
        d = descriptor::ArrayOf(type, uint32_t(total));
        size = uint32_t(total);
        break;
      }
    }
    type = types_.Store(d);
    lastDescriptor_ = d;
  }
  return type;
}

// A structure or union ('y') or an enumeration ('{') from its tag, members and
// end: the member types first, then the names with offsets, bit fields or values.
uint32_t SymbolReader::DefineTag(const Symbol& tag) {
  std::vector<Symbol> members;
  uint32_t at = tag.Next();
  for (;;) {
    if (at >= layout_.header.symbolCount) FailFormat(LoadDetail::TagMembersWithoutEnd, {std::string(tag.rawName)});
    Symbol m = Read(at);
    if (m.storageClass == kEndOfStruct) break;
    if (!IsMember(m.storageClass))
      FailFormat(LoadDetail::TagHoldsNonMember,
                 {std::string(tag.rawName), std::to_string(at), std::to_string(m.storageClass)});
    members.push_back(m);
    at = m.Next();
  }
  uint32_t after = Read(at).Next();
  TypeIndex index = map_.IndexFor(tag.index / 2, db_.types);
  std::string d;
  if (tag.storageClass == kEnumTag) {
    std::vector<descriptor::Enumerator> values;
    for (const Symbol& m : members) values.push_back({m.Name(), m.value});
    types_.Store(descriptor::Enumeration(tag.Name(), kNoType, values), index);
    return after;
  }
  std::vector<std::string> entries;
  for (const Symbol& m : members) {
    std::string e;
    descriptor::AppendName(e, m.Name());
    if (m.storageClass == kBitField)
      e += descriptor::WordBitField(m.rawName, m.value, AuxU16(m, 6), db_.settings.targetLittleEndian);
    else
      e += descriptor::NumberField(m.value);
    entries.push_back(std::move(e));
  }
  db_.types.NoteAggregateKind(index, tag.storageClass == kUnionTag);
  d = descriptor::StructureTypesFirst(AuxU16(tag, 6), tag.Name(), entries,
                                      [&](size_t i) { return TypeOf(members[i]); });
  types_.Store(d, index);
  return after;
}

void SymbolReader::StoreTypedef(const Symbol& s) {
  TypeIndex type = TypeOf(s);
  types_.Store(TypeRefDescriptor(type), map_.IndexFor(s.index / 2, db_.types));
}

}  // namespace melotax::coff
