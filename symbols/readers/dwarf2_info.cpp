/*
 * Walks the units of .debug_info and turns their entries into types, functions, variables and
 * scope blocks in the symbol database. ReadUnit checks a header, sets the per-unit state the other
 * methods rely on and feeds ReadEntry, which decodes the attributes, fills gaps from a referenced
 * declaration and then acts on the tag. Entries with children wait on the open_ stack until their
 * terminator, and that stack decides whether a variable is kept, which function a parameter
 * belongs to and what is skipped. Types are known by their offset in the unit, so a reference and
 * the entry it names meet in map_ whichever is read first.
 */
#include <algorithm>
#include <cstdio>

#include "symbols/readers/dwarf2_info_reader.h"

namespace melotax {
namespace dwarf2 {

// Closes from the innermost entry outwards. Each entry is copied before the pop, because a
// reference from back() would no longer be valid when Close runs.
void InfoReader::CloseOpenEntries() {
  while (!open_.empty()) {
    OpenEntry last = open_.back();
    open_.pop_back();
    Close(last);
  }
}

// Returns the position of the next unit. The length field does not count its own 4 bytes: a unit
// at 0x100 with length 0x3C has unitSize_ 0x40, and the next starts at 0x140.
size_t InfoReader::ReadUnit(size_t pos) {
  DwarfCursor header(info_.subspan(pos), little_, ".debug_info");
  uint32_t length = header.U32();
  // Lengths from 0xFFFFFFF0 up are reserved, the highest announcing 64-bit DWARF. Refusing them
  // also keeps length + 4 below from overflowing.
  if (length >= 0xFFFFFFF0) FailFormat(LoadDetail::Dwarf64Bit);
  if (length > header.Remaining()) FailFormat(LoadDetail::UnitPastEnd);
  uint16_t version = header.U16();
  uint32_t abbrevOffset = header.U32();
  uint8_t addressSize = header.U8();
  if (version < 2 || version > 4) FailFormat(LoadDetail::DwarfVersion, {std::to_string(version)});
  if (addressSize != 4) FailFormat(LoadDetail::AddressSize, {std::to_string(addressSize)});

  unitOffset_ = uint32_t(pos);
  unitSize_ = length + 4;
  // Units that name the same offset share one table. The pointer kept in abbrevs_ stays good as
  // more tables are added, since an unordered_map does not move its elements when it grows.
  auto table = abbrevTables_.find(abbrevOffset);
  if (table == abbrevTables_.end()) {
    bool strict = ctx_.toolchain != kToolchainC;
    table = abbrevTables_.emplace(abbrevOffset, ReadAbbrevTable(abbrevSection_, abbrevOffset, little_, strict)).first;
  }
  abbrevs_ = &table->second;
  // Map slots are unit offsets, so the map has to span the whole unit before any entry or
  // reference asks for an index.
  if (!map_.Cover(unitSize_)) FailFull(LoadDetail::NoRoomTypeMap);

  unit_ = info_.subspan(pos, unitSize_);
  DwarfCursor c(unit_, little_, LoadDetail::PartCompilationUnit);
  // The header takes 4 + 2 + 4 + 1 = 11 bytes. unit_ starts at the header and not after it, which
  // makes cursor positions equal to the offsets that references carry.
  c.Seek(11);
  while (!c.AtEnd()) ReadEntry(c);
  CloseOpenEntries();  // a unit may leave out its final terminators
  tree_.Finish();
  types_.CheckChains();
  return pos + unitSize_;
}

void InfoReader::ReadEntry(DwarfCursor& c) {
  // Taken before the code is read, because references name an entry by its first byte.
  uint32_t offset = uint32_t(c.Pos());
  uint32_t code = c.Uleb();
  // A zero code ends the innermost list of children. With nothing open it is padding and has no
  // effect.
  if (code == 0) {
    if (!open_.empty()) {
      OpenEntry last = open_.back();
      open_.pop_back();
      Close(last);
    }
    return;
  }
  bool skipping = !open_.empty() && open_.back().skip;
  // Such an entry has no abbreviation, just a 32-bit type index after the code, so it must be
  // handled before the table lookup. The index is checked even inside a skipped subtree.
  if (code == kBaseTableCode) {
    uint32_t index = c.U32();
    if (index >= kFirstDerivedType + ctx_.baseTypeCount) FailFormat(LoadDetail::BaseTableReferenceBeyond);
    if (!skipping) StoreForEntry(offset, TypeRefDescriptor(index));
    return;
  }
  auto found = abbrevs_->find(code);
  if (found == abbrevs_->end()) FailFormat(LoadDetail::AbbrevUndefined, {std::to_string(code)});
  const Dwarf2Abbrev& abbrev = found->second;
  Entry e;
  // Skipped entries are decoded too: the next entry can only be found by reading this one's values
  // to the end.
  ReadAttributes(c, abbrev, e);
  CompleteFromOrigin(e, 0);

  OpenEntry open;
  open.tag = abbrev.tag;
  if (abbrev.tag == dw::kCompileUnit) {
    CloseOpenEntries();  // a unit inside another ends everything the other left open
    // The skipped parent, if there was one, has just been closed.
    skipping = false;
  }
  if (skipping) {
    open.skip = true;
    // Pushed so that the terminator of its children pops this entry and not the skipped one around
    // it. The mark passes down to each nested level in the same way.
    if (abbrev.children) open_.push_back(open);
    return;
  }
  switch (abbrev.tag) {
    case dw::kCompileUnit:
      open = OpenUnit(e);
      break;
    case dw::kSubprogram:
      open = OpenFunction(offset, e, true);
      if (open.block) RecordFrameBase(e);
      break;
    case dw::kInlinedSubroutine:
      open = OpenFunction(offset, e, true);
      break;
    case dw::kSubroutineType:
      open = OpenFunction(offset, e, false);
      break;
    case dw::kLexicalBlock:
      if (InsideFunctionBlock() && e.lowPc != kNone) {
        // Without an end above the start the block gets size zero and is still opened, so
        // variables inside have a scope to go to.
        tree_.OpenBlock({}, e.lowPc, e.highPc > e.lowPc && e.highPc != kNone ? e.highPc - e.lowPc : 0);
        open.block = true;
      }
      break;
    case dw::kVariable:
    case dw::kFormalParameter:
      AddVariable(offset, abbrev.tag, e);
      break;
    case dw::kBaseType: {
      TypeIndex basic = BaseTypeOf(e.encoding, e.byteSize);
      StoreForEntry(offset, TypeRefDescriptor(basic));
      break;
    }
    case dw::kPointerType:
    case dw::kReferenceType: {
      std::string d{char(desc::kPointer), abbrev.tag == dw::kPointerType ? 's' : 'u'};
      AppendTypeRef(d, e.hasType ? e.type : kVoidType);  // no type: void *
      StoreForEntry(offset, d);
      break;
    }
    case dw::kTypedef:
      StoreForEntry(offset, TypeRefDescriptor(e.type));
      break;
    case dw::kConstType:
    case dw::kVolatileType:
      // The qualifier itself is not kept: a const int becomes a plain reference to int, and a
      // const without a type a reference to void.
      StoreForEntry(offset, TypeRefDescriptor(e.hasType ? e.type : kVoidType));
      break;
    case dw::kArrayType:
      open.array = true;
      open.arrayIndex = map_.IndexFor(offset, db_.types);
      open.element = e.type;
      // Open arrays share dims_; this marks where the dimensions of this one begin.
      open.dimsStart = dims_.size();
      break;
    case dw::kSubrangeType:
      // An upper bound of 9 gives 10 elements. A missing bound is kNone, which wraps to 0.
      if (!open_.empty() && open_.back().array) dims_.push_back(e.upperBound + 1);
      break;
    case dw::kStructureType:
    case dw::kUnionType:
    case dw::kClassType:
      open = OpenStructure(offset, abbrev.tag, e, abbrev.children);
      break;
    case dw::kMember:
      AddMember(e, false);
      break;
    case dw::kInheritance:
      if (e.bitOffset == kNone) AddMember(e, true);
      break;
    case dw::kEnumerationType:
      open = OpenEnumeration(offset, e);
      break;
    case dw::kEnumerator:
      // Goes to the innermost builder, and only while its bytes are below kMemberRoom; enumerators
      // past that are dropped without an error.
      if (!builders_.empty() && builders_.back().countPos == 0 &&
          builders_.back().bytes.size() < descriptor::kMemberRoom) {
        descriptor::AppendName(builders_.back().bytes, descriptor::WithoutUnderscore(e.name));
        builders_.back().bytes += descriptor::NumberField(e.constValue);
      }
      break;
    default:
      break;  // labels, unspecified parameters and the rest build nothing
  }
  // The Open functions return a fresh OpenEntry, so the tag set earlier has to be set again.
  open.tag = abbrev.tag;
  // An entry without children has no terminator to close it later, so it is closed here.
  if (abbrev.children)
    open_.push_back(open);
  else
    Close(open);
}

// Reads one value for each pair of the abbreviation, in order. An unknown attribute or a zero form
// fails the load.
void InfoReader::ReadAttributes(DwarfCursor& c, const Dwarf2Abbrev& abbrev, Entry& e) {
  bool cToolchain = ctx_.toolchain == kToolchainC;
  for (const auto& [attribute, form] : abbrev.specs) {
    if (!Dwarf2AttributeKnown(attribute, cToolchain))
      FailFormat(LoadDetail::AttributeUnreadable, {std::to_string(attribute)});
    if (form == 0) FailFormat(LoadDetail::FormZero);
    Dwarf2Value v = ReadDwarf2Form(c, form, strings_);
    // Higher attribute numbers are read just to move the cursor past them.
    if (attribute < 0x4E) Apply(attribute, v, e);
  }
}

// A definition that completes a declaration (or an instance of an abstract
// function) takes the name, type and linkage the declaration gives.
void InfoReader::CompleteFromOrigin(Entry& e, int depth) {
  // The origin's own origin is merged first, by recursion, so a name can come through several
  // links. What the entry states itself wins, and its location and code range are never taken from
  // the origin.
  if (e.origin == kNone) return;
  if (e.origin >= unitSize_) FailFormat(LoadDetail::ReferenceOutsideUnit);
  // Depths 0 to 8 follow one link each, so a tenth link fails and a circle cannot recurse forever.
  if (depth > 8) FailFormat(LoadDetail::DeclarationCircle);
  // A cursor of its own leaves the caller's position in the unit alone.
  DwarfCursor c(unit_, little_, LoadDetail::PartCompilationUnit);
  c.Seek(e.origin);
  uint32_t code = c.Uleb();
  auto found = abbrevs_->find(code);
  Entry o;
  // For a terminator, a base-table entry or an undefined code, o stays empty and the fallbacks
  // below apply.
  if (code != 0 && code != kBaseTableCode && found != abbrevs_->end()) {
    ReadAttributes(c, found->second, o);
    CompleteFromOrigin(o, depth + 1);
  }
  if (!e.hasName) {
    e.name = o.hasName ? o.name : std::string_view("%%S");
    e.hasName = true;
  }
  if (!e.hasType && o.hasType) {
    e.type = o.type;
    e.hasType = true;
  }
  e.external = e.external || o.external;
}

// Turns a reference into a type index. DW_FORM_ref_addr counts from the section start, the other
// forms from the unit: in a unit at 0x200 of size 0x100, ref_addr 0x240 means slot 0x40, while
// 0x340 lies outside and gives kNoType. A unit-relative value past the end is an error instead.
TypeIndex InfoReader::Reference(uint32_t value, uint32_t form) {
  uint32_t slot = value;
  if (form == dw::kFormRefAddr) {
    if (value < unitOffset_ || value - unitOffset_ >= unitSize_) return kNoType;  // another unit's entry
    slot = value - unitOffset_;
  } else if (value >= unitSize_) {
    FailFormat(LoadDetail::ReferenceOutsideUnit);
  }
  return map_.IndexFor(slot, db_.types);
}

// Stores one value in the entry. For most attributes a value of an unexpected kind leaves the
// field at its default, which is kNone for the numeric ones that can be absent.
void InfoReader::Apply(uint32_t attribute, const Dwarf2Value& v, Entry& e) {
  bool number = v.kind == Dwarf2Value::Number;
  switch (attribute) {
    case dw::kName:
      if (v.kind == Dwarf2Value::Text) {
        e.name = v.text;
        e.hasName = true;
      }
      break;
    case dw::kCompDir:
      if (v.kind == Dwarf2Value::Text) e.compDir = v.text;
      break;
    case dw::kLowPc:
      if (v.form == 0x01) e.lowPc = v.number;
      break;
    case dw::kHighPc:
      if (v.form == 0x01) e.highPc = v.number;
      break;
    case dw::kLocation:
    case dw::kDataMemberLocation:
      if (v.kind == Dwarf2Value::Block)
        e.location = Evaluate(v.block);
      else if (attribute == dw::kLocation && (v.form == dw::kFormData4 || v.form == dw::kFormRef4)) {
        // The number is a .debug_loc offset. The first place in the list serves as the variable's
        // location, and the offset is kept so that AddVariable can attach the places for each code
        // range.
        e.location = EvaluateListEntry(v.number);
        e.locationList = v.number;
      } else if (number)
        e.location.value = v.number;  // a constant member offset
      break;
    case dw::kFrameBase:
      if (v.kind == Dwarf2Value::Block) {
        e.frameBaseExpression = v.block;
        e.hasFrameBaseExpression = true;
      } else if (v.form == dw::kFormData4 || v.form == dw::kFormRef4) {
        e.frameBaseList = v.number;
      }
      break;
    case dw::kByteSize:
      if (number) e.byteSize = v.number;
      break;
    case dw::kUpperBound:
      if (number) e.upperBound = v.number;
      break;
    case dw::kCount:
      if (number) e.upperBound = v.number - 1;
      // Kept as an upper bound, so a count of 10 becomes 9 and ReadEntry adds the one back. A
      // count of 0 wraps to kNone and back to 0.
      break;
    case dw::kBitOffset:
      if (number) e.bitOffset = v.number;
      break;
    case dw::kEncoding:
      if (number) e.encoding = v.number;
      break;
    case dw::kExternal:
      e.external = number && v.number != 0;
      break;
    case dw::kBitSize:
      if (number) e.bitSize = v.number;
      break;
    case dw::kConstValue:
      if (number) e.constValue = v.number;
      break;
    case dw::kStmtList:
      if (number) e.stmtList = v.number;
      break;
    case dw::kType:
    case dw::kDeclarationRef:
    case dw::kAbstractOrigin:
      // Form 0x14, the 8-byte reference, lies inside the range but is refused, as its value is
      // skipped and leaves no number to follow.
      if (v.form < dw::kFormRefAddr || v.form > dw::kFormRefUdata || v.form == 0x14) {
        FailFormat(LoadDetail::TypeReferenceForm);
      }
      if (attribute == dw::kType) {
        e.type = Reference(v.number, v.form);
        // A type in another unit counts as no type at all.
        e.hasType = e.type != kNoType;
      } else if (v.form != dw::kFormRefAddr) {
        e.origin = v.number;
      } else if (v.number >= unitOffset_ && v.number - unitOffset_ < unitSize_) {
        // Origins are unit offsets, so a section offset is converted. One outside this unit leaves
        // origin unset, and nothing is merged.
        e.origin = v.number - unitOffset_;
      }
      break;
    default:
      break;
  }
}

// Reads the expression in one pass without a stack: each operation overwrites what the one before
// set, so the last one decides the value. The bytes 91 78 give a frame variable at -8, and 23 08
// gives the value 8. An empty expression leaves seen false, which AddVariable takes as having no
// place.
Location InfoReader::Evaluate(std::span<const uint8_t> expression) const {
  DwarfCursor c(expression, little_, LoadDetail::PartLocationExpression);
  Location l;
  while (!c.AtEnd()) {
    uint8_t op = c.U8();
    if (op == 0x03) {
      l.kind = kStaticVariable;
      l.value = c.U32();
    } else if (op >= 0x50 && op <= 0x6F) {
      l.kind = kRegisterVariable;
      l.value = op - 0x50;
    } else if (op == 0x90) {
      l.kind = kRegisterVariable;
      l.value = c.Uleb();
    } else if (op >= 0x70 && op <= 0x8F) {
      // Stored plus one so that 0 can mean no base register: op 0x75 is register 5 and gives 6.
      l.baseRegisterPlus1 = op - 0x70 + 1u;
      l.value = uint32_t(c.Sleb());
    } else if (op == 0x91 || op == 0x11) {
      l.value = uint32_t(c.Sleb());
    } else if (op == 0x10 || op == 0x23) {
      l.value = c.Uleb();
    } else if (op == 0x93) {
      // The value is split into pieces; only the place of the first is kept.
      c.Uleb();
      l.seen = true;
      return l;
    } else if (op == 0x06 || (op >= 0x08 && op <= 0x0F) || (op >= 0x12 && op <= 0x22) || (op >= 0x24 && op <= 0x4F) ||
               op == 0x92 || op == 0x94 || op == 0x95) {
      char text[8];
      std::snprintf(text, sizeof text, "0x%02X", op);
      FailFormat(LoadDetail::LocationOperation, {text});
    } else {
      // Goes past the assignment below, so an expression made of such operations alone leaves seen
      // false.
      continue;  // no effect on where a variable lies
    }
    l.seen = true;
  }
  return l;
}

// The first entry of a location list: where the variable lies at its start.
Location InfoReader::EvaluateListEntry(uint32_t offset) const {
  if (offset >= loc_.size()) FailFormat(LoadDetail::LocationListOutside);
  DwarfCursor c(loc_, little_, ".debug_loc");
  c.Seek(offset);
  for (;;) {
    uint32_t begin = c.U32(), end = c.U32();
    if (begin == 0 && end == 0) return {};
    // Only the expression is wanted here, not its range, so the base does not matter.
    if (begin == kNone) continue;  // a base address selection
    uint16_t length = c.U16();
    return Evaluate(c.Block(length));
  }
}

std::vector<LocationListEntry> InfoReader::ReadLocationList(uint32_t offset, uint32_t low, uint32_t high) const {
  if (offset >= loc_.size()) FailFormat(LoadDetail::LocationListOutside);
  DwarfCursor c(loc_, little_, ".debug_loc");
  c.Seek(offset);
  std::vector<LocationListEntry> entries;
  std::optional<uint32_t> base;  // set by a base address selection
  bool absolute = false, decided = false;
  for (;;) {
    uint32_t begin = c.U32(), end = c.U32();
    if (begin == 0 && end == 0) break;
    if (begin == kNone) {
      // Holds for the entries that follow, until another selection replaces it.
      base = end;
      continue;
    }
    std::span<const uint8_t> expression = c.Block(c.U16());
    // Empty ranges are dropped only after their expression is read, which leaves the cursor at the
    // next entry.
    if (end <= begin) continue;
    if (!base && !decided) {
      // Relative entries are the rule; entries that only make sense as
      // addresses of the code they describe are taken as they stand.
      const uint32_t relative = unitBase_ + begin;
      // With unitBase_ 0x1000 and a function at [0x1200, 0x1300), a begin of 0x200 is relative, as
      // it lands on 0x1200. A begin of 0x1210 would land on 0x2210 but fits as it stands, so it is
      // absolute. If neither fits, relative is assumed. The first entry tested decides for the
      // rest of the list.
      absolute = !(relative >= low && relative < high) && begin >= low && begin < high;
      decided = true;
    }
    const uint32_t add = base ? *base : absolute ? 0 : unitBase_;
    entries.push_back({begin + add, end + add, expression});
  }
  return entries;
}

std::vector<LocationPiece> InfoReader::LocationPieces(uint32_t offset) const {
  std::optional<std::pair<uint32_t, uint32_t>> range = EnclosingFunctionRange();
  if (!range) return {};
  std::vector<LocationPiece> pieces;
  // The list is read outside the try block, so a bad list offset still fails the load; an
  // expression that cannot be followed costs only its own range.
  for (const LocationListEntry& entry : ReadLocationList(offset, range->first, range->second)) {
    Location where;
    try {
      where = Evaluate(entry.expression);
    } catch (const LoadFailure&) {
      continue;  // an operation this reader does not follow: no place there
    }
    if (where.seen) pieces.push_back({entry.low, entry.high, where.kind, where.value, where.baseRegisterPlus1});
  }
  // A variable with no place anywhere keeps the one its record gives.
  return pieces;
}

// A frame base is a register plus an offset: DW_OP_bregN, DW_OP_bregx, or a
// register's own value (DW_OP_regN, DW_OP_regx).
namespace {
// Gives a rule without a code range, which the caller fills in. The bytes 75 08 mean register 5
// plus 8.
std::optional<FrameBaseRule> FrameBaseRuleOf(std::span<const uint8_t> expression, bool little) {
  DwarfCursor c(expression, little, LoadDetail::PartLocationExpression);
  if (c.AtEnd()) return std::nullopt;
  const uint8_t op = c.U8();
  FrameBaseRule rule;
  if (op >= 0x70 && op <= 0x8F) {
    rule.reg = uint8_t(op - 0x70);
    rule.offset = c.Sleb();
  } else if (op >= 0x50 && op <= 0x6F) {
    rule.reg = uint8_t(op - 0x50);
  } else if (op == 0x92) {
    rule.reg = uint8_t(c.Uleb());
    rule.offset = c.Sleb();
  } else if (op == 0x90) {
    rule.reg = uint8_t(c.Uleb());
  } else {
    return std::nullopt;
  }
  // Operations after the first would make the base more than a register plus an offset, so no rule
  // is given.
  if (!c.AtEnd() || rule.reg >= 32) return std::nullopt;
  return rule;
}
}  // namespace

// An expression gives one rule for the whole function, a list one rule for each range that can be
// followed. The function is added even when no rule was found.
void InfoReader::RecordFrameBase(const Entry& e) {
  if (e.lowPc == kNone || e.highPc == kNone || e.highPc <= e.lowPc) return;
  std::vector<FrameBaseRule> rules;
  if (e.hasFrameBaseExpression) {
    if (std::optional<FrameBaseRule> rule = FrameBaseRuleOf(e.frameBaseExpression, little_)) {
      rule->low = e.lowPc;
      rule->high = e.highPc;
      rules.push_back(*rule);
    }
  } else if (e.frameBaseList != kNone) {
    for (const LocationListEntry& entry : ReadLocationList(e.frameBaseList, e.lowPc, e.highPc)) {
      FrameBaseRule rule;
      try {
        const std::optional<FrameBaseRule> found = FrameBaseRuleOf(entry.expression, little_);
        if (!found) continue;
        rule = *found;
      } catch (const LoadFailure&) {
        continue;  // an expression this reader does not follow: no rule there
      }
      rule.low = entry.low;
      rule.high = entry.high;
      rules.push_back(rule);
    }
  }
  db_.frameBases.AddFunction(e.lowPc, e.highPc, std::move(rules));
}

// Searches from the innermost entry outwards. Lexical blocks also have block set, but their
// function index is -1, so they are passed over; an inlined instance counts as a function and
// gives its own range.
std::optional<std::pair<uint32_t, uint32_t>> InfoReader::EnclosingFunctionRange() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (it->function >= 0 && it->block) return std::make_pair(it->low, it->high);
  return std::nullopt;
}

// The nearest entry that is opaque or has a block decides. A function type inside a function body
// is therefore opaque, although the function around it has a block.
bool InfoReader::Opaque() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->opaque) return true;
    if (it->block) return false;
  }
  return false;
}

bool InfoReader::InsideFunctionBlock() const { return !Opaque() && tree_.OpenBlocks() != 0; }

OpenEntry InfoReader::OpenUnit(const Entry& e) {
  bool ranged = e.lowPc != kNone && e.highPc != kNone && e.highPc > e.lowPc;
  tree_.OpenUnit(e.name, ranged ? e.lowPc : 0, ranged ? e.highPc - e.lowPc : 0);
  // Set even when the unit has no usable end, since ReadLocationList adds it to relative entries;
  // 0 leaves them unchanged.
  unitBase_ = e.lowPc != kNone ? e.lowPc : 0;
  if (ctx_.toolchain == kToolchainGnu && db_.settings.gccExtFlag && !e.compDir.empty() && e.stmtList != kNone)
    directories_[e.stmtList] = std::string(e.compDir);
  return {};
}

// Registers a function's type and, if it has code, opens its block. The builder is added before
// the early return for declarations because AddVariable counts parameters in it for those too.
OpenEntry InfoReader::OpenFunction(uint32_t offset, const Entry& e, bool withScope) {
  OpenEntry open;
  std::string name(db_.settings.underscoreRule ? e.name : descriptor::WithoutUnderscore(e.name));
  bool skip = withScope && ctx_.toolchain == kToolchainGnu && e.lowPc == 0;
  if (skip) {
    open.skip = true;
    return open;
  }
  // Starts with a parameter count of 0 in the last byte, which AddVariable raises for each
  // parameter.
  FunctionBuilder f{map_.IndexFor(offset, db_.types), descriptor::FunctionReturning(e.hasType ? e.type : kNoType, 0),
                    true};
  open.function = int(functions_.size());
  functions_.push_back(std::move(f));
  if (!withScope || e.lowPc == kNone) {
    open.opaque = true;  // a declaration or a function type: no code, no variables
    return open;
  }
  TypeIndex type = functions_.back().index;
  if (ctx_.toolchain == kToolchainC) {
    if (db_.globals.Add(name, e.lowPc, type) != 0) FailFull(LoadDetail::NoRoomGlobals);
  } else if (!SetGlobalType(ctx_, type, e.lowPc, name)) {
    // Comes before OpenBlock so that the symbol lands in the scope around the function and not in
    // its own block. Opaque() also looks only at the surroundings, as this entry is not on open_
    // yet.
    if (!Opaque()) tree_.AddVariable({kStaticVariable, e.lowPc, type, 0, 0, tree_.Name(name), 0});
  }
  // Without a usable end the function still gets a block, of size zero.
  uint32_t high = e.highPc != kNone && e.highPc > e.lowPc ? e.highPc : e.lowPc;
  if (!tree_.HasUnit()) FailFormat(LoadDetail::FunctionOutsideUnit);
  tree_.OpenBlock(name, e.lowPc, high - e.lowPc);
  tree_.AddCodeRange(e.lowPc, high);
  open.block = true;
  open.low = e.lowPc;
  open.high = high;
  return open;
}

void InfoReader::AddVariable(uint32_t offset, uint32_t tag, const Entry& e) {
  // Only a direct child of the function counts, and it counts before the checks below, so
  // parameters without a place or name are included.
  if (tag == dw::kFormalParameter && !open_.empty() && open_.back().function >= 0) {
    std::string& bytes = functions_[size_t(open_.back().function)].bytes;
    // The cast matters where char is signed, as counts above 127 would read as negative. The count
    // stops at 255 and does not wrap to 0.
    if (uint8_t(bytes.back()) < 255) bytes.back() = char(uint8_t(bytes.back()) + 1);
  }
  // With no place there is no variable to add, but the entry's type and name are stored under its
  // offset.
  if (!e.location.seen) {
    if (!e.hasType) return;
    StoreForEntry(offset, descriptor::NamedTypeRef(e.type, e.hasName ? e.name : std::string_view{}));
    return;
  }
  if (!e.hasName || e.name.empty()) return;
  if (ctx_.toolchain == kToolchainC && e.name.starts_with("__T")) return;
  // Handled before the Opaque test, because externals go by name and address and need no scope.
  if (e.external) {
    if (ctx_.toolchain == kToolchainC) {
      if (db_.globals.Add(e.name, e.location.value, e.type) != 0) FailFull(LoadDetail::NoRoomGlobals);
    } else {
      SetGlobalType(ctx_, e.type, e.location.value, e.name);
    }
    return;
  }
  if (Opaque()) return;
  // The location from the record is passed along with the pieces, so the variable has a place even
  // if the list yields none.
  tree_.AddVariable({e.location.kind, e.location.value, e.type, 0, 0, tree_.Name(e.name), e.location.baseRegisterPlus1},
                    e.locationList != kNone ? LocationPieces(e.locationList) : std::vector<LocationPiece>{});
}

}  // namespace dwarf2

void ReadDwarf2Info(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                    UnitDirectories& directories) {
  // The type map, open entries and builders live only for this call; the results stay in the
  // context's database and in directories.
  dwarf2::InfoReader reader(ctx, file, sections, directories);
  reader.Run();
}

}  // namespace melotax
