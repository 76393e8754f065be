/*
 * Walks the .debug entries from first to last and turns them into scopes, variables, code ranges
 * and type descriptors in the database. Run reads an entry's attributes into an Entry and Build
 * acts on its tag. An entry with children stays on the open_ stack until the walk reaches its
 * sibling offset; Close then stores what had to wait for the children, such as a structure's
 * members or a function's parameter count. Types are known by slot, so a reference can be made
 * before its target is read. Line tables are read on the way, when a unit or function gives an
 * offset.
 */
#include <algorithm>
#include <cstdio>

#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/dwarf1_info_reader.h"
#include "symbols/readers/reader_support.h"

namespace melotax {

namespace dwarf1 {

namespace {

constexpr uint32_t kLongestEntry = 0x10000;  // a longer entry ends the walk
// Registers 29 and 30 as a base mean a place in the stack frame. Floating-point register n is
// numbered 32 + n, which keeps it apart from the general registers.
constexpr uint32_t kStackPointer = 29, kFramePointer = 30, kFirstFpuRegister = 32;

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", unsigned(value & 0xFFFF));
  return text;
}

}  // namespace

InfoReader::InfoReader(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                       UnitDirectories& directories)
    : ctx_(ctx),
      db_(ctx.db),
      little_(file.LittleEndian()),
      hasLines_(sections.line.present),
      directories_(directories),
      map_(ctx.db.arena),
      tree_(ctx.db),
      types_(ctx.db) {
  debug_ = file.View(sections.dwarf1.offset, sections.dwarf1.size, ".debug");
  if (hasLines_) line_ = file.View(sections.line.offset, sections.line.size, ".line");
}

// Does not evaluate the expression on a stack: an atom just overwrites the kind or the value. Base
// register 30, constant 8, add gives a frame variable at 8; constant 8 and add alone give the
// value 8, which is how member offsets come out. An empty expression returns with none still set.
Location InfoReader::ReadLocation(std::span<const uint8_t> expression) const {
  Location l;
  if (expression.empty()) return l;
  l.none = false;
  DwarfCursor c(expression, little_, LoadDetail::PartLocationExpression);
  uint8_t last = 0;
  uint32_t lastBase = 0;
  while (!c.AtEnd()) {
    uint8_t atom = c.U8();
    last = atom;
    switch (atom) {
      case op::kReg:
        l.kind = kRegisterVariable;
        l.value = c.U32();
        break;
      case op::kBaseReg:
        l.kind = kFrameVariable;
        l.value = 0;
        lastBase = c.U32();
        break;
      case op::kAddr:
        l.kind = kStaticVariable;
        l.value = c.U32();
        break;
      case op::kConst:
        l.value = c.U32();
        break;
      case op::kDeref2:
      case op::kDeref4:
      case op::kAdd:
        break;
      case op::kFpReg:
      case op::kFpBaseReg: {
        uint32_t operand = c.U32();
        if (ctx_.toolchain == kToolchainCw) {
          l.kind = kRegisterVariable;
          l.value = operand + kFirstFpuRegister;
        } else {
          l.value = operand;
        }
        break;
      }
      default:
        FailFormat(LoadDetail::LocationOperation, {std::to_string(atom)});
    }
  }
  // A variable whose base is neither the stack nor the frame pointer lives in that register.
  if (last == op::kBaseReg && lastBase != kStackPointer && lastBase != kFramePointer) {
    // Only a base register in last place gets here: base register 4 alone gives register 4.
    l.kind = kRegisterVariable;
    l.value = lastBase;
  }
  return l;
}

// Reads the value by its form before looking at the name, so that an attribute this reader does
// not use is still stepped over by the right number of bytes. The cases below compare the whole
// name, form included: a byte size in kData4 form (0x00B6) is used, one in kData2 form (0x00B5) is
// read and dropped.
void InfoReader::Apply(uint16_t name, DwarfCursor& c, Entry& e) {
  uint32_t number = 0;
  std::span<const uint8_t> block;
  std::string_view text;
  bool isNumber = false, isBlock = false, isText = false;
  switch (name & 15) {
    case form::kAddr:
    case form::kRef:
    case form::kData4:
      number = c.U32();
      isNumber = true;
      break;
    case form::kData2:
      number = c.U16();
      isNumber = true;
      break;
    case form::kData8:
      c.Skip(8);
      break;
    case form::kBlock2:
      block = c.Block(c.U16());
      isBlock = true;
      break;
    case form::kBlock4:
      block = c.Block(c.U32());
      isBlock = true;
      break;
    case form::kString:
      text = c.CString();
      isText = true;
      break;
    default:
      // The form gives the value's length, so nothing after an unknown one could be read.
      FailFormat(LoadDetail::EntryAttributeForm, {Hex4(name), std::to_string(e.offset), std::to_string(name & 15)});
  }
  if (isNumber) {
    switch (name) {
      case at::kSibling:
        e.sibling = number;
        break;
      case at::kLowPc:
        e.lowPc = number;
        break;
      case at::kHighPc:
        e.highPc = number;
        break;
      case at::kByteSize:
        e.byteSize = number;
        break;
      case at::kStmtList:
        e.stmtList = number;
        break;
      case at::kBitSize:
        e.bitSize = number;
        break;
      case at::kBitOffset:
        e.bitOffset = number;
        break;
      case at::kUserDefType:
      case at::kUserDefTypeAlt:
        e.type = Reference(number);
        e.hasType = true;
        break;
      case at::kFundType:
        e.type = FundamentalType(number);
        e.hasType = true;
        break;
      default:
        break;  // the language, vendor attributes and the rest build nothing
    }
  } else if (isBlock) {
    switch (name) {
      case at::kModFundType:
      case at::kModUserDefType:
        e.type = Modified(block, name == at::kModUserDefType);
        e.hasType = true;
        break;
      case at::kLocation:
        e.location = ReadLocation(block);
        break;
      case at::kMemberLocation:
        e.memberLocation = ReadLocation(block).value;
        break;
      case at::kSubscrData:
        ReadSubscripts(block, e);
        break;
      case at::kElementList:
        e.elementList = block;
        e.hasElementList = true;
        break;
      default:
        break;
    }
  } else if (isText) {
    if (name == at::kName || name == at::kMemberName) {
      e.name = text;
      e.hasName = true;
    } else if (name == at::kCompDir) {
      e.compDir = text;
    }
  }
}

void InfoReader::ReadAttributes(DwarfCursor& c, Entry& e) {
  while (!c.AtEnd()) Apply(c.U16(), c, e);
}

// The nearest open entry that is opaque or has a block decides; others in between, such as
// structures, are passed over.
bool InfoReader::Opaque() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->opaque) return true;
    if (it->block) return false;
  }
  return false;
}

bool InfoReader::InsideFunction() const {
  for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
    if (it->opaque) return false;
    if (it->block) return true;
  }
  return false;
}

OpenEntry InfoReader::OpenUnit(const Entry& e) {
  // A missing or empty range becomes 0 to 0, which turns off the range test in OpenFunction.
  bool ranged = e.lowPc != kNone && e.highPc != kNone && e.highPc > e.lowPc;
  unitLow_ = ranged ? e.lowPc : 0;
  unitHigh_ = ranged ? e.highPc : 0;
  tree_.OpenUnit(e.name, unitLow_, unitHigh_ - unitLow_);
  inUnit_ = true;
  // The key is the line table's offset, because SrcInfoReader::OpenModule looks the directory up
  // by it.
  if (ctx_.toolchain == kToolchainGnu && db_.settings.gccExtFlag && !e.compDir.empty() && e.stmtList != kNone)
    directories_[e.stmtList] = std::string(e.compDir);
  if (e.stmtList != kNone) ReadLines(e.stmtList, e.name);
  return {};
}

// The descriptor starts with no parameters; AddVariable counts them as they come, and Close writes
// the count and stores the bytes. The type index is taken now, so that the function's symbol can
// use it before then.
OpenEntry InfoReader::OpenFunction(const Entry& e) {
  OpenEntry open;
  bool defined = e.tag != tag::kSubroutineType && e.lowPc != kNone;
  bool outside = defined && unitHigh_ > unitLow_ && (e.lowPc < unitLow_ || e.lowPc >= unitHigh_);
  if (outside && ctx_.toolchain != kToolchainCw) {
    // Run passes over the entries up to this offset; otherwise the dropped function's variables
    // would land in the scope around it.
    if (e.sibling != kNone && e.sibling > e.end) skipUntil_ = e.sibling;
    return open;
  }
  TypeIndex index = map_.IndexFor(e.offset / kSlotSpacing, db_.types);
  open.function = int(functions_.size());
  functions_.push_back({index, descriptor::FunctionReturning(e.hasType ? e.type : kNoType, 0)});
  if (!defined) {
    open.opaque = true;  // a declaration or a function type: no code, no variables
    return open;
  }
  std::string_view name = e.name;
  if (e.tag == tag::kSubroutine) {
    // Added before OpenBlock, so that the name goes to the scope around the function and not to
    // its own block.
    if (!name.empty()) tree_.AddVariable({kStaticVariable, e.lowPc, index, 0, 0, tree_.Name(name), 0});
  } else {
    SetGlobalType(ctx_, index, e.lowPc, name);
  }
  uint32_t high = e.highPc != kNone && e.highPc > e.lowPc ? e.highPc : e.lowPc;
  tree_.OpenBlock(name, e.lowPc, high - e.lowPc);
  tree_.AddCodeRange(e.lowPc, high);
  open.block = true;
  if (ctx_.toolchain == kToolchainCw && e.stmtList != kNone) ReadLines(e.stmtList, {});
  return open;
}

void InfoReader::AddVariable(const Entry& e) {
  // Counted ahead of the returns below, so that a parameter without a location counts too.
  // open_.back() is the parent, since Run has already closed what ended before this entry.
  if (e.tag == tag::kFormalParameter && !open_.empty() && open_.back().function >= 0) {
    ++functions_[size_t(open_.back().function)].parameters;
    if (open_.back().tag == tag::kSubroutineType) return;
  }
  if (e.location.none) {
    if (!e.hasType) return;
    StoreForEntry(e, descriptor::NamedTypeRef(e.type, e.hasName ? e.name : std::string_view{}));
    return;
  }
  if (!e.hasName || e.name.empty() || Opaque()) return;
  if (e.tag == tag::kGlobalVariable) {
    SetGlobalType(ctx_, e.type, e.location.value, e.name);
    return;
  }
  tree_.AddVariable({e.location.kind, e.location.value, e.type, 0, 0, tree_.Name(e.name), 0});
}

OpenEntry InfoReader::Build(const Entry& e) {
  OpenEntry open;
  switch (e.tag) {
    case tag::kCompileUnit:
      open = OpenUnit(e);
      break;
    case tag::kGlobalSubroutine:
    case tag::kSubroutine:
    case tag::kInlinedSubroutine:
    case tag::kSubroutineType:
      open = OpenFunction(e);
      break;
    case tag::kGlobalVariable:
    case tag::kLocalVariable:
    case tag::kFormalParameter:
      AddVariable(e);
      break;
    case tag::kLexicalBlock:
      // Without an address or a function body around it the block is not opened, and its variables
      // go to the enclosing scope.
      if (InsideFunction() && e.lowPc != kNone) {
        uint32_t high = e.highPc != kNone && e.highPc > e.lowPc ? e.highPc : e.lowPc;
        tree_.OpenBlock({}, e.lowPc, high - e.lowPc);
        open.block = true;
      }
      break;
    case tag::kStructure:
    case tag::kUnion:
    case tag::kClass:
      open = OpenStructure(e);
      break;
    case tag::kMember:
      AddMember(e);
      break;
    case tag::kInheritance:
      AddMember(e);
      break;
    case tag::kEnumeration:
      StoreEnumeration(e);
      break;
    case tag::kArray:
      StoreArray(e);
      break;
    case tag::kPointer:
    case tag::kReference: {
      std::string d{char(desc::kPointer), e.tag == tag::kPointer ? 's' : 'u'};
      AppendTypeRef(d, e.hasType ? e.type : BasicType(kInt));
      StoreForEntry(e, d);
      break;
    }
    case tag::kTypedef:
      StoreForEntry(e, TypeRefDescriptor(e.type));
      break;
    default:
      break;  // labels, unspecified parameters and the rest build nothing
  }
  // Set last, because the Open functions return a fresh entry. AddVariable and Close depend on the
  // tag.
  open.tag = e.tag;
  return open;
}

void InfoReader::Close(const OpenEntry& open) {
  if (open.builder) {
    types_.Store(builders_.back().Finish(), builders_.back().index);
    builders_.pop_back();
  }
  if (open.function >= 0) {
    FunctionBuilder& f = functions_[size_t(open.function)];
    descriptor::SetParameterCount(f.bytes, f.parameters);
    types_.Store(f.bytes, f.index);
    functions_.resize(size_t(open.function));
  }
  if (open.block) tree_.CloseBlock();
  if (open.tag == tag::kCompileUnit) inUnit_ = false;
}

// Stops at the first entry still open. That is enough because Run keeps an entry's sibling offset
// from lying beyond its parent's.
void InfoReader::CloseReached(uint32_t offset) {
  while (!open_.empty() && open_.back().sibling <= offset) {
    // Copied, since pop_back destroys the element that Close has to read.
    OpenEntry last = open_.back();
    open_.pop_back();
    Close(last);
  }
}

void InfoReader::Run() {
  // A slot covers ten bytes, and the extra one takes the remainder: 95 bytes need slots 0 to 9.
  if (!map_.Cover(uint32_t(debug_.size() / kSlotSpacing + 1))) FailFull(LoadDetail::NoRoomTypeMap);
  const uint32_t size = uint32_t(debug_.size());
  DwarfCursor c(debug_, little_, ".debug");
  for (uint32_t pos = 0; pos < size;) {
    c.Seek(pos);
    uint32_t length = c.U32();
    if (length > kLongestEntry || length == 0) break;  // a length of 0: the rest is padding
    // Done before short or skipped entries are passed over, since a sibling offset may point at
    // one of those.
    CloseReached(pos);
    if (length < 4) FailFormat(LoadDetail::EntryLength, {std::to_string(pos), std::to_string(length)});
    if (length > size - pos) FailFormat(LoadDetail::EntryPastEnd, {std::to_string(pos)});
    uint32_t end = pos + length;
    // The length and the tag take 6 bytes and an attribute's name 2 more, so a shorter entry has
    // no attributes.
    if (length < 8 || pos < skipUntil_) {
      pos = end;
      continue;
    }
    Entry e;
    e.offset = pos;
    e.end = end;
    e.tag = c.U16();
    bool unit = e.tag == tag::kCompileUnit;
    if (e.tag == tag::kPadding || (!inUnit_ && !unit)) {
      pos = end;
      continue;
    }
    if (unit) CloseReached(size);  // a unit ends everything the one before left open
    DwarfCursor a(debug_.subspan(pos + 6, length - 6), little_, LoadDetail::PartDebugEntry);
    ReadAttributes(a, e);
    OpenEntry open = Build(e);
    // A unit without a sibling runs to the next unit or the end of the section.
    uint32_t sibling = unit && e.sibling == kNone ? size : e.sibling;
    // A sibling beyond the entry's end means that children lie between. An entry at 100 with
    // length 30 closes at once if its sibling is 130, but stays open until 200 if it is 200.
    if (sibling != kNone && sibling > end) {
      uint32_t limit = open_.empty() ? size : open_.back().sibling;
      // A sibling of 260 under a parent that ends at 200 is cut to 200. With no parent the limit
      // is the section's size, so CloseReached(size) empties the stack.
      open.sibling = std::min(sibling, limit);
      open_.push_back(open);
    } else {
      Close(open);
    }
    pos = end;
  }
  // Stores the structures and functions still open, before the tree is finished and the type
  // chains are checked.
  CloseReached(size);
  if (keptModule_) db_.modules.CloseModule();
  tree_.Finish();
  types_.CheckChains();
}

}  // namespace dwarf1

void ReadDwarf1Info(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                    UnitDirectories& directories) {
  if (!sections.dwarf1.present) return;
  dwarf1::InfoReader reader(ctx, file, sections, directories);
  reader.Run();
}

}  // namespace melotax
