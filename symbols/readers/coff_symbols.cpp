/*
 * Walks the COFF symbol table once from front to back and stores what it finds as globals, scopes,
 * types and line numbers. A function is spread over several symbols: its own symbol starts the
 * function_ state, the begin symbol opens its block and reads its lines, arguments are counted as
 * they pass, and the end symbol closes the block and completes the function type. Each step relies
 * on the state the earlier ones left. Handlers that consume more than one symbol return the index
 * at which the walk goes on.
 */
#include <cstring>

#include "symbols/readers/coff_symbol_reader.h"
#include "symbols/readers/descriptor_bytes.h"

namespace melotax {

namespace coff {

namespace {
constexpr size_t kMaxRecordedDepth = 10;  // deeper blocks are not recorded
constexpr uint32_t kFileNameBytes = 14;
}  // namespace

SymbolReader::SymbolReader(LoadContext& ctx, const ObjectFile& file, const Layout& layout)
    : ctx_(ctx), db_(ctx.db), file_(file), layout_(layout), map_(ctx.db.arena), tree_(ctx.db), types_(ctx.db) {}

// Offsets count from the start of the table, including its four size bytes. A table size of 0
// makes each offset fail, and so does a string with no terminating zero before the table's end.
// The returned view points into the file's bytes and is not a copy.
std::string_view SymbolReader::StringAt(uint32_t offset, LoadDetail what) const {
  if (offset >= stringTableSize_) FailFormat(LoadDetail::StringOutsideTable, {what, std::to_string(offset)});
  auto table = file_.View(layout_.stringTableOffset, stringTableSize_, LoadDetail::PartStringTable);
  const char* begin = reinterpret_cast<const char*>(table.data()) + offset;
  size_t length = strnlen(begin, stringTableSize_ - offset);
  if (length == stringTableSize_ - offset) FailFormat(LoadDetail::StringPastTable, {what});
  return {begin, length};
}

// The index must be below the symbol count, or the unsigned count - index further down wraps and
// the check on auxiliary entries means nothing.
Symbol SymbolReader::Read(uint32_t index) const {
  const uint32_t count = layout_.header.symbolCount;
  const uint8_t* p = file_
                         .View(uint64_t(layout_.header.symbolOffset) + uint64_t(kSymbolBytes) * index, kSymbolBytes,
                               LoadDetail::PartSymbol)
                         .data();
  Symbol s;
  s.index = index;
  // Four zero bytes mark a long name, whose string table offset is in the next four; otherwise the
  // name sits in these 8 bytes, with no terminating zero if it fills them.
  if (file_.U32(p) == 0) {
    s.rawName = StringAt(file_.U32(p + 4), LoadDetail::PartSymbolName);
  } else {
    const char* name = reinterpret_cast<const char*>(p);
    s.rawName = {name, strnlen(name, 8)};
  }
  s.value = file_.U32(p + 8);
  s.section = int16_t(file_.U16(p + 12));
  s.type = file_.U16(p + 14);
  s.storageClass = p[16];
  s.auxCount = p[17];
  if (s.auxCount != 0) {
    // With 10 symbols, index 7 may have two auxiliary entries (8 and 9); a count of 3 fails.
    if (s.auxCount >= count - index) FailFormat(LoadDetail::AuxiliaryPastSymbols, {std::to_string(index)});
    s.aux = p + kSymbolBytes;
  }
  return s;
}

std::string_view SymbolReader::FileName(const Symbol& s) const {
  if (!s.aux) FailFormat(LoadDetail::FileSymbolWithoutName, {std::to_string(s.index)});
  if (file_.U32(s.aux) == 0) return StringAt(file_.U32(s.aux + 4), LoadDetail::PartFileName);
  const char* name = reinterpret_cast<const char*>(s.aux);
  return {name, strnlen(name, kFileNameBytes)};
}

void SymbolReader::CloseModule() {
  if (moduleOpen_) db_.modules.CloseModule();
  moduleOpen_ = false;
}

// Only the name is kept here; ReadLines adds the module when a function of this file first has a
// line table, so files without lines get none.
void SymbolReader::OpenFile(const Symbol& s) {
  CloseModule();
  fileName_ = std::string(FileName(s));
  tree_.OpenUnit(fileName_, 0, 0);
  function_ = {};
}

void SymbolReader::AddVariable(const Symbol& s, uint16_t kind, TypeIndex type) {
  std::string_view name = s.Name();
  if (name.empty()) return;
  ScopeRecord r{kind, s.value, type, 0, 0, tree_.Name(name), 0};
  bool unitLevel = tree_.OpenBlocks() == 0 || (ctx_.toolchain == kToolchainGnu && s.section == 3);
  if (kind == kStaticVariable && unitLevel)
    tree_.AddStatic(r);
  else
    tree_.AddVariable(r);
}

// Call it straight after TypeOf for the same symbol: lastDescriptor_ is overwritten by the next
// TypeOf, and EndFunction needs this function's descriptor to fill in the parameter count.
void SymbolReader::StartFunction(const Symbol& s, TypeIndex type) {
  while (tree_.OpenBlocks() > 0) tree_.CloseBlock();  // a function left without its end
  function_ = {};
  function_.active = true;
  function_.name = std::string(descriptor::WithoutUnderscore(s.Name()));
  function_.address = s.value;
  function_.lineTable = AuxU32(s, 8);
  function_.type = type;
  function_.descriptor = lastDescriptor_;
}

// Returns the index of the next symbol to read. Outside a function the whole block is skipped,
// using the end index in its auxiliary entry. That index must lie beyond the block's own symbol,
// or the walk could loop for ever.
uint32_t SymbolReader::BlockBegin(const Symbol& s) {
  if (!function_.active) {
    if (!s.aux) return s.Next();
    uint32_t end = AuxU32(s, 12);
    if (end <= s.index) FailFormat(LoadDetail::BlockEndBackwards, {std::to_string(s.index)});
    return end > s.Next() ? end : s.Next();
  }
  bool begin = s.storageClass == kFunction;
  uint32_t start = s.value;
  if (begin) {
    // The function symbol may lie below its begin symbol; the lower address is taken so that the
    // block covers both.
    if (function_.address < start) start = function_.address;
    function_.depth = tree_.OpenBlocks();
  }
  tree_.OpenBlock(begin ? std::string_view(function_.name) : std::string_view{}, start, 0,
                  tree_.OpenBlocks() < kMaxRecordedDepth);
  if (begin) {
    uint16_t line = AuxU16(s, 4);
    function_.baseLine = line > 0 ? line - 1u : 0;
    ReadLines();
  }
  return s.Next();
}

void SymbolReader::BlockEnd(const Symbol& s) {
  // The end is exclusive: a block from 0x1000 whose end symbol has the value 0x10FF gets the
  // length 0x100.
  uint32_t end = s.value + 1;
  if (s.storageClass == kFunction) {
    if (function_.active && tree_.OpenBlocks() > function_.depth) EndFunction(end);
    return;
  }
  // An end without its begin must not close the function's own block.
  if (tree_.OpenBlocks() == 0 || (function_.active && tree_.OpenBlocks() <= function_.depth + 1)) return;
  if (ScopeRecord* b = tree_.InnermostBlock()) b->rangeLength = end > b->value ? end - b->value : 0;
  tree_.CloseBlock();
}

void SymbolReader::EndFunction(uint32_t end) {
  while (tree_.OpenBlocks() > function_.depth + 1) tree_.CloseBlock();
  if (ScopeRecord* b = tree_.InnermostBlock()) {
    b->rangeLength = end > b->value ? end - b->value : 0;
    tree_.AddCodeRange(b->value, b->value + b->rangeLength);
  }
  tree_.CloseBlock();
  // TypeOf built the descriptor before the parameters were known, with a count of 0. It is stored
  // again under the same type index, so references to that index stay valid. When TypeOf gave up
  // with kNoType, the descriptor may be that of an inner type and must not be patched.
  if (function_.type != kNoType && !function_.descriptor.empty()) {
    descriptor::SetParameterCount(function_.descriptor, function_.parameters);
    types_.Store(function_.descriptor, function_.type);
  }
  function_ = {};
}

void SymbolReader::ReadLines() {
  const LineTable* table = nullptr;
  for (const LineTable& t : layout_.lineTables)
    if (function_.lineTable >= t.begin && function_.lineTable < t.end) table = &t;
  if (!table) return;
  if (!moduleOpen_) {
    if (db_.modules.AddModule(fileName_, nullptr) != 0) FailFull(LoadDetail::NoRoomSourceFiles);
    moduleOpen_ = true;
    ctx_.stepMode = 2;
  }
  auto addLine = [this](uint32_t line, uint32_t address) {
    if (db_.modules.AddLine(uint16_t(line), address) != 0) FailFull(LoadDetail::NoRoomLines);
  };
  // The function's first line is placed at its entry address; later entries with that same address
  // are skipped below, so it stays the only one there.
  addLine(function_.baseLine + 1, function_.address);
  uint32_t pos = function_.lineTable;
  auto lineAt = [this](uint32_t at) { return file_.U16(file_.View(at + 4, 2, LoadDetail::PartLineNumber).data()); };
  auto addressAt = [this](uint32_t at) { return file_.U32(file_.View(at, 4, LoadDetail::PartLineNumber).data()); };
  if (table->end - pos >= kLineEntryBytes && lineAt(pos) == 0) pos += kLineEntryBytes;  // the function's own entry
  for (; table->end - pos >= kLineEntryBytes; pos += kLineEntryBytes) {
    uint16_t line = lineAt(pos);
    if (line == 0) break;
    uint32_t address = addressAt(pos);
    bool hasNext = table->end - pos >= 2 * kLineEntryBytes;
    if (hasNext && addressAt(pos + kLineEntryBytes) == address) continue;  // the later line wins
    if (address == function_.address) continue;
    addLine(function_.baseLine + line, address);
  }
}

void SymbolReader::Run() {
  const uint32_t count = layout_.header.symbolCount;
  file_.View(layout_.header.symbolOffset, uint64_t(kSymbolBytes) * count, LoadDetail::PartCoffSymbolTable);
  // Without a string table the size stays 0, and only a symbol that needs a long name fails.
  if (file_.Contains(layout_.stringTableOffset, 4)) {
    stringTableSize_ = file_.U32(file_.View(layout_.stringTableOffset, 4, LoadDetail::PartStringTable).data());
    if (!file_.Contains(layout_.stringTableOffset, stringTableSize_))
      FailFormat(LoadDetail::StringTablePastFile, {std::to_string(stringTableSize_)});
  }
  // Types are keyed by half the symbol index: 9 symbols have indexes up to 8, so keys 0 to 4 and
  // room for 5.
  if (!map_.Cover(count / 2 + 1)) FailFull(LoadDetail::NoRoomTypeMap);

  for (uint32_t i = 0; i < count;) {
    Symbol s = Read(i);
    uint32_t next = s.Next();
    switch (s.storageClass) {
      case kFile:
        OpenFile(s);
        break;
      case kExternal: {
        // The type is built even for a symbol without a C name, because StartFunction takes the
        // descriptor it leaves behind.
        TypeIndex type = TypeOf(s);
        if (!s.Name().empty() && db_.globals.Add("_" + std::string(s.Name()), s.value, type) != 0)
          FailFull(LoadDetail::NoRoomGlobals);
        if (OutermostDerived(s.type) == kDerivedFunction) StartFunction(s, type);
        break;
      }
      case kStatic: {
        if (s.type == kTypeNull) break;
        TypeIndex type = TypeOf(s);
        AddVariable(s, kStaticVariable, type);
        if (OutermostDerived(s.type) == kDerivedFunction) StartFunction(s, type);
        break;
      }
      case kAuto:
      case kArgument:
      case kRegister:
        if (tree_.OpenBlocks() == 0) break;
        if (s.storageClass == kArgument && function_.active) ++function_.parameters;
        AddVariable(s, s.storageClass == kRegister ? kRegisterVariable : kFrameVariable, TypeOf(s));
        break;
      case kBlock:
      case kFunction:
        // The second character tells the begin names (".bb", ".bf") from the end names.
        if (s.rawName.size() >= 2 && s.rawName[1] == 'b')
          next = BlockBegin(s);
        else
          BlockEnd(s);
        break;
      case kStructTag:
      case kUnionTag:
      case kEnumTag:
        next = DefineTag(s);
        break;
      case kTypedef:
        StoreTypedef(s);
        break;
      default:
        break;  // lines, aliases, hidden symbols and the rest
    }
    i = next;
  }
  while (tree_.OpenBlocks() > 0) tree_.CloseBlock();
  CloseModule();
  tree_.Finish();
  types_.CheckChains();
}

}  // namespace coff

void ReadCoffSymbols(LoadContext& ctx, const ObjectFile& file, const coff::Layout& layout) {
  coff::SymbolReader reader(ctx, file, layout);
  reader.Run();
}

}  // namespace melotax
