/*
 * Walks the .vdebug records once, front to back, and turns them into type descriptors, global
 * types and scope records. Run takes each record decoded by Read and dispatches on its kind;
 * Definition alone consumes the records that follow its own. Types are stored under an index
 * derived from the record's offset, so a reference and the record it names meet at the same index
 * whichever comes first. StartFunction, AddVariable and EndFunction share function_, and
 * everything with a scope goes through tree_, which is written out per source file.
 */
#include <cstring>

#include "symbols/database/text_util.h"
#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/dwarf1_info_reader.h"
#include "symbols/readers/reader_support.h"
#include "symbols/readers/reader_type_map.h"
#include "symbols/readers/reader_types.h"
#include "symbols/readers/scope_tree.h"
#include "symbols/readers/vdebug_codes.h"
#include "symbols/readers/vdebug_reader.h"

namespace melotax {

namespace {

using namespace vdebug;

// A record at offset 40 and a reference to offset 40 both give slot 4, which is how they find each
// other.
constexpr uint32_t kSlotSpacing = 10;  // a type's slot is its record's offset / 10
constexpr size_t kMaxOpenBlocks = 256;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The upper half is widened before the shift, so it cannot run into the sign bit of an int.
uint32_t U32(const uint8_t* p) { return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16; }

// The attributes of one record that the reader uses.
struct Record {
  // end is one past the record's last byte, where the next record starts.
  uint32_t offset = 0, end = 0;
  uint16_t kind = 0;
  uint32_t address = 0, high = 0, size = 0, length = 0, name = 0;
  // These flags tell an absent attribute from one whose value is 0.
  bool hasAddress = false, hasHigh = false, hasSize = false, hasLength = false, hasName = false;
  uint16_t location = 0;  // scope kind, 0 = none
  // The base register is kept plus 1 so that 0 can mean none: register 29 is held as 30.
  uint32_t locationValue = 0, baseRegisterPlus1 = 0;
  TypeIndex type = kNoType;
  bool hasType = false;
  uint32_t pointerLevels = 0;
};

class VdebugReader {
 public:
  VdebugReader(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections)
      : ctx_(ctx), db_(ctx.db), map_(ctx.db.arena), tree_(ctx.db), types_(ctx.db) {
    records_ = file.View(sections.dwarf1.offset, sections.dwarf1.size, ".vdebug");
    strings_ = file.View(sections.vdbstrtab.offset, sections.vdbstrtab.size, ".vdbstrtab");
  }
  void Run();

 private:
  Record Read(uint32_t offset);
  std::string_view Name(const Record& r) const;
  void StoreForRecord(const Record& r, std::string_view bytes) {
    types_.Store(bytes, map_.IndexFor(r.offset / kSlotSpacing, db_.types));
  }
  TypeIndex TypeOf(const Record& r);
  uint32_t Definition(const Record& r);
  void StartFunction(const Record& r);
  void EndFunction();
  void AddVariable(const Record& r);

  LoadContext& ctx_;
  SymbolDb& db_;
  std::span<const uint8_t> records_, strings_;
  ReaderTypeMap map_;
  ScopeTree tree_;
  ReaderTypes types_;
  struct Function {
    bool open = false;
    TypeIndex type = kNoType;
    std::string descriptor;
    uint32_t parameters = 0;
    size_t depth = 0;
  } function_;
};

// Gives an empty name when the record has none. Otherwise the result refers to the string
// section's bytes, and a terminator must be found before the section ends: with 10 bytes and a
// name at 7, it must lie in the last 3.
std::string_view VdebugReader::Name(const Record& r) const {
  if (!r.hasName) return {};
  if (r.name >= strings_.size()) FailFormat(LoadDetail::RecordNameOutside, {std::to_string(r.offset)});
  const char* begin = reinterpret_cast<const char*>(strings_.data()) + r.name;
  size_t length = strnlen(begin, strings_.size() - r.name);
  if (length == strings_.size() - r.name) FailFormat(LoadDetail::RecordNamePastEnd);
  return descriptor::WithoutUnderscore({begin, length});
}

// Decodes the record at offset, which callers keep below the section's size so that the
// subtraction cannot wrap. When an attribute repeats, the last value wins, except for pointer
// levels, which add up.
Record VdebugReader::Read(uint32_t offset) {
  if (records_.size() - offset < kRecordHeaderBytes) FailFormat(LoadDetail::RecordPastEnd, {std::to_string(offset)});
  const uint8_t* p = records_.data() + offset;
  Record r;
  r.offset = offset;
  r.kind = U16(p);
  uint16_t length = U16(p + 2);
  // The length counts the header, so the minimum of 6 also guarantees that a walk from record to
  // record moves forward. A length of 12 leaves room for one attribute with a 2-byte code and 4
  // bytes of data.
  if (length < kRecordHeaderBytes || length > records_.size() - offset)
    FailFormat(LoadDetail::RecordLength, {std::to_string(offset), std::to_string(length)});
  r.end = offset + length;
  for (uint32_t at = offset + kRecordHeaderBytes; at < r.end;) {
    if (r.end - at < 2) FailFormat(LoadDetail::AttributePastRecord, {std::to_string(offset)});
    uint16_t code = U16(records_.data() + at);
    // The data length comes from the table, so a code beyond it could not even be skipped.
    if (code > kLastCode)
      FailFormat(LoadDetail::RecordAttributeUnknown, {std::to_string(offset), std::to_string(code)});
    at += 2;
    if (r.end - at < kAttributeBytes[code])
      FailFormat(LoadDetail::AttributeValuePastRecord, {std::to_string(code), std::to_string(offset)});
    const uint8_t* d = records_.data() + at;
    at += kAttributeBytes[code];
    switch (code) {
      case kAddress:
      case kAddress2:
      case kAddress3:
      case kAddress4:
      case kAddress5:
        r.address = U32(d);
        r.hasAddress = true;
        break;
      case kSize:
        r.size = U16(d);
        r.hasSize = true;
        break;
      case kLength:
        r.length = U16(d);
        r.hasLength = true;
        break;
      case kName:
      case kName2:
      case kName3:
      case kName4:
        r.name = U32(d);
        r.hasName = true;
        break;
      case kFundamental:
        // Codes the fundamental type table is not asked about are read as char.
        r.type = U16(d) < 26 ? dwarf1::FundamentalType(U16(d)) : BasicType(kChar);
        r.hasType = true;
        break;
      case kHigh:
        r.high = U32(d);
        r.hasHigh = true;
        break;
      case kStatic:
        r.location = kStaticVariable;
        r.locationValue = U32(d);
        break;
      case kFrame:
        r.location = kFrameVariable;
        r.baseRegisterPlus1 = d[1] + 1u;
        r.locationValue = U32(d + 2);
        break;
      case kRegister:
        r.location = kRegisterVariable;
        r.locationValue = U32(d);
        break;
      case kPointerLevel:
        // Only the value 1 adds a level; two such attributes make a pointer to a pointer.
        r.pointerLevels += U16(d) == 1;
        break;
      case kTypeOf: {
        uint32_t target = U32(d);
        // The bound also keeps the slot within what Run reserved in the map.
        if (target >= records_.size())
          FailFormat(LoadDetail::RecordReferenceOutside, {std::to_string(offset), std::to_string(target)});
        r.type = map_.IndexFor(target / kSlotSpacing, db_.types);
        r.hasType = true;
        break;
      }
      default:
        break;  // the link word and the rest
    }
  }
  return r;
}

// Wraps the record's base type in one stored pointer type per level, from the inside out. With no
// levels nothing is stored and the base type itself is returned.
TypeIndex VdebugReader::TypeOf(const Record& r) {
  TypeIndex type = r.type;
  for (uint32_t i = 0; i < r.pointerLevels; ++i) type = types_.Store(descriptor::PointerTo(type));
  return type;
}

// A structure or an enumeration with its members up to its end record: member
// types first, then names with offsets or bit fields.
uint32_t VdebugReader::Definition(const Record& r) {
  bool enumeration = r.kind == kEnumeration;
  uint16_t memberKind = enumeration ? kEnumerator : kMember;
  std::vector<Record> members;
  uint32_t at = r.end;
  for (;;) {
    if (at >= records_.size()) FailFormat(LoadDetail::DefinitionWithoutEndRecord, {std::to_string(r.offset)});
    Record m = Read(at);
    at = m.end;
    if (m.kind == kDefinitionEnd) break;
    if (m.kind != memberKind)
      FailFormat(LoadDetail::DefinitionHoldsKind, {std::to_string(r.offset), std::to_string(m.kind)});
    members.push_back(m);
  }
  if (enumeration) {
    std::vector<descriptor::Enumerator> values;
    // An enumerator carries its value in the address attribute.
    for (const Record& m : members) values.push_back({Name(m), m.address});
    StoreForRecord(r, descriptor::Enumeration(Name(r), kNoType, values));
    return at;
  }
  std::vector<std::string> entries;
  for (const Record& m : members) {
    std::string e;
    descriptor::AppendName(e, Name(m));
    // A missing or zero width means an ordinary member, whose bit offset becomes bytes: 96 gives
    // 12. Bit fields keep the offset in bits.
    uint32_t bits = m.hasLength ? m.length : 0;
    if (bits == 0)
      e += descriptor::NumberField(m.address / 8);
    else
      e += descriptor::WordBitField(Name(m), m.address, bits, true);
    entries.push_back(std::move(e));
  }
  StoreForRecord(
      r, descriptor::StructureTypesFirst(r.size, Name(r), entries, [&](size_t i) { return TypeOf(members[i]); }));
  return at;
}

// Opens a function and its outermost block. The descriptor is stored now with no parameters, so
// the index is filled while the body is read, and stored again by EndFunction with the final
// count.
void VdebugReader::StartFunction(const Record& r) {
  // A function whose end record is absent is closed by the next one.
  EndFunction();
  TypeIndex index = map_.IndexFor(r.offset / kSlotSpacing, db_.types);
  function_.open = true;
  function_.type = index;
  // A function without a type attribute is taken to return int.
  function_.descriptor = descriptor::FunctionReturning(r.hasType ? TypeOf(r) : BasicType(kInt), 0);
  function_.parameters = 0;
  // Taken before the function's own block opens, so that EndFunction closes that block as well.
  function_.depth = tree_.OpenBlocks();
  types_.Store(function_.descriptor, index);
  std::string_view name = Name(r);
  // An end above the start decides the length, then the size attribute, then 0. Address 0x1000
  // with high 0x1040 gives 0x40 even if a size is present.
  uint32_t length = r.hasHigh && r.high > r.address ? r.high - r.address : r.hasSize ? r.size : 0;
  if (r.kind == kStaticFunction) {
    // A static function belongs to its unit, while a global one is matched with the program's
    // globals below.
    if (!name.empty()) tree_.AddStatic({kStaticVariable, r.address, index, 0, 0, tree_.Name(name), 0});
  } else {
    SetGlobalType(ctx_, index, r.address, name);
  }
  tree_.OpenBlock(name, r.address, length);
  tree_.AddCodeRange(r.address, r.address + length);
}

// Closes the blocks still open down to the function's starting depth and stores the descriptor
// with its parameter count. Does nothing when no function is open, so callers need not check.
void VdebugReader::EndFunction() {
  if (!function_.open) return;
  while (tree_.OpenBlocks() > function_.depth) tree_.CloseBlock();
  descriptor::SetParameterCount(function_.descriptor, function_.parameters);
  types_.Store(function_.descriptor, function_.type);
  // Cleared last, since the lines before still use the descriptor and the type.
  function_ = {};
}

void VdebugReader::AddVariable(const Record& r) {
  std::string_view name = Name(r);
  TypeIndex type = TypeOf(r);
  if (r.kind == kGlobalVariable) {
    // A global may give its place through either attribute; the static one takes precedence.
    SetGlobalType(ctx_, type, r.location == kStaticVariable ? r.locationValue : r.address, name);
    return;
  }
  if (r.kind == kParameter) {
    // Counted before the name and location tests below, so an unnamed parameter still enters the
    // function's type.
    if (function_.open) ++function_.parameters;
    // An array parameter is passed as a pointer to its element.
    if (db_.types.KindOf(type) == desc::kArray)
      type = types_.Store(descriptor::PointerTo(db_.types.ArrayElement(type)));
  }
  if (name.empty() || r.location == 0) return;
  uint16_t kind = r.location;
  // Outside a function there is no frame to be relative to, so the variable is recorded as a
  // static, and without a base register.
  if (!function_.open && kind == kFrameVariable) kind = kStaticVariable;
  ScopeRecord record{
      kind, r.locationValue, type, 0, 0, tree_.Name(name), kind == kFrameVariable ? r.baseRegisterPlus1 : 0};
  if (function_.open)
    tree_.AddVariable(record);
  else
    tree_.AddStatic(record);
}

void VdebugReader::Run() {
  // One slot more than the quotient, because the division rounds down: 95 bytes need slots 0 to 9.
  if (!map_.Cover(uint32_t(records_.size() / kSlotSpacing + 1))) FailFull(LoadDetail::NoRoomTypeMap);
  for (uint32_t at = 0; at < records_.size();) {
    Record r = Read(at);
    // Set before the switch, since Definition moves it further.
    at = r.end;
    switch (r.kind) {
      case kStructure:
      case kEnumeration:
        at = Definition(r);
        break;
      case kArrayDimension:
        StoreForRecord(r, descriptor::ArrayOf(TypeOf(r), r.size));
        break;
      case kFunctionType:
        StoreForRecord(r, descriptor::FunctionType(TypeOf(r)));
        break;
      case kGlobalFunction:
      case kStaticFunction:
        StartFunction(r);
        break;
      case kFunctionEnd:
        EndFunction();
        break;
      case kBlockBegin:
        if (tree_.OpenBlocks() >= kMaxOpenBlocks) FailFormat(LoadDetail::TooManyOpenBlocks, {std::to_string(r.offset)});
        // The block's range is not known yet; its end record supplies it.
        tree_.OpenBlock({}, 0, 0);
        break;
      case vdebug::kBlockEnd:
        // The function's own block sits at depth + 1 and is closed only by EndFunction. With depth
        // 0 an end record closes a block only when at least two are open.
        if (!function_.open || tree_.OpenBlocks() <= function_.depth + 1) break;
        if (ScopeRecord* b = tree_.InnermostBlock()) {
          // The range must be filled in while the block is still the innermost one.
          b->value = r.address;
          b->rangeLength = r.hasHigh && r.high > r.address ? r.high - r.address : 0;
        }
        tree_.CloseBlock(true);
        break;
      case kSourceFile: {
        // OpenUnit empties the block stack, so the function has to be closed before it.
        EndFunction();
        std::string_view name = Name(r);
        // The unit starts without a range and gathers those of its functions and module range
        // records.
        tree_.OpenUnit(PathTail(name), 0, 0);
        break;
      }
      case kModuleRange:
        if (r.hasHigh && r.high > r.address) tree_.AddCodeRange(r.address, r.high);
        break;
      case kTypeAlias:
        StoreForRecord(r, TypeRefDescriptor(TypeOf(r)));
        break;
      case kParameter:
      case kGlobalVariable:
      case kVariable:
        AddVariable(r);
        break;
      default:
        break;  // enumerators and members outside definitions, and the kinds the format passes over
    }
  }
  // The last function and unit have no successor to close them, and the chains are checked once
  // all types are stored.
  EndFunction();
  tree_.Finish();
  types_.CheckChains();
}

}  // namespace

void ReadVdebugInfo(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections) {
  // Names live in the second section, so neither is read without the other.
  if (!sections.dwarf1.present || !sections.vdbstrtab.present) return;
  VdebugReader reader(ctx, file, sections);
  reader.Run();
}

}  // namespace melotax
