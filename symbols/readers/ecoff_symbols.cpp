/*
 * Reads the symbol tables of an ECOFF object file into the symbol database. The constructor loads
 * the symbolic header and checks its tables against the file; Run then goes through the file
 * descriptors, reading each one's local symbols and after them its line numbers, and finishes with
 * the external symbols. UseAuxiliaries selects the file that fd_ and ifd_ describe, and the type
 * lookups depend on that choice. Procedures and blocks are followed through the scope tree, with
 * proc_ holding the procedure that is currently open.
 */
#include <cstring>

#include "symbols/readers/descriptor_bytes.h"
#include "symbols/readers/ecoff_symbol_reader.h"
#include "symbols/readers/reader_support.h"

namespace melotax {

namespace ecoff {

namespace {

constexpr uint32_t kFileBytes = 72, kProcBytes = 52, kLocalBytes = 12, kAuxBytes = 4, kExternalBytes = 16,
                   kRelativeFileBytes = 4;
constexpr uint32_t kMaxFiles = 32768;
constexpr size_t kMaxRecordedDepth = 10;

// Tests the range without adding base and count, which could overflow. Base 90 with count 20 does
// not fit a limit of 100, since only 10 entries are left.
bool Fits(uint64_t base, uint64_t count, uint64_t limit) { return base <= limit && count <= limit - base; }

}  // namespace

SymbolReader::SymbolReader(LoadContext& ctx, const ObjectFile& file, uint32_t headerOffset)
    : ctx_(ctx), db_(ctx.db), file_(file), map_(ctx.db.arena), tree_(ctx.db), types_(ctx.db) {
  ReadHeader(headerOffset);
}

void SymbolReader::ReadHeader(uint32_t offset) {
  const uint8_t* p = file_.View(offset, coff::kEcoffSymbolicHeaderBytes, LoadDetail::PartSymbolicHeader).data();
  auto at = [&](uint32_t field) { return file_.U32(p + field); };
  // The values follow the declaration order of SymbolicHeader, not consecutive offsets in the
  // file. All are plain 32-bit numbers, so a swapped pair would compile unnoticed.
  h_ = {at(8),  at(12), at(24), at(28), at(32), at(36), at(48), at(52), at(56),
        at(60), at(64), at(68), at(72), at(76), at(80), at(84), at(88), at(92)};
  struct Table {
    uint32_t count, offset, entryBytes;
    LoadDetail what;
  };
  const Table tables[] = {
      {h_.lineBytes, h_.lineOffset, 1, LoadDetail::PartPackedLineTable},
      {h_.procCount, h_.procOffset, kProcBytes, LoadDetail::PartProcedureTable},
      {h_.symbolCount, h_.symbolOffset, kLocalBytes, LoadDetail::PartLocalSymbolTable},
      {h_.auxCount, h_.auxOffset, kAuxBytes, LoadDetail::PartAuxiliaryTable},
      {h_.stringBytes, h_.stringOffset, 1, LoadDetail::PartLocalStringTable},
      {h_.externalStringBytes, h_.externalStringOffset, 1, LoadDetail::PartExternalStringTable},
      {h_.fileCount, h_.fileOffset, kFileBytes, LoadDetail::PartFileDescriptorTable},
      {h_.relativeFileCount, h_.relativeFileOffset, kRelativeFileBytes, LoadDetail::PartRelativeFileTable},
      {h_.externalCount, h_.externalOffset, kExternalBytes, LoadDetail::PartExternalSymbolTable},
  };
  for (const Table& t : tables)
    if (t.count != 0) file_.View(t.offset, uint64_t(t.count) * t.entryBytes, t.what);
}

FileDescriptor SymbolReader::ReadFile(uint32_t ifd) const {
  if (ifd >= h_.fileCount)
    FailFormat(LoadDetail::FileIndexOutside, {std::to_string(ifd), std::to_string(h_.fileCount)});
  const uint8_t* p =
      file_.View(h_.fileOffset + uint64_t(kFileBytes) * ifd, kFileBytes, LoadDetail::PartFileDescriptor).data();
  auto at = [&](uint32_t field) { return file_.U32(p + field); };
  // The two procedure fields are 16 bits wide, the others 32. The gaps between the offsets are
  // fields that are not read here.
  FileDescriptor f{at(0),  at(4),  at(8),  at(12), at(16), at(20), file_.U16(p + 40), file_.U16(p + 42),
                   at(44), at(48), at(52), at(56), at(64), at(68)};
  auto beyond = [ifd](LoadDetail table) { FailFormat(LoadDetail::FileDescriptorBeyond, {std::to_string(ifd), table}); };
  if (!Fits(f.symbolBase, f.symbolCount, h_.symbolCount)) beyond(LoadDetail::PartLocalSymbolTable);
  if (!Fits(f.auxBase, f.auxCount, h_.auxCount)) beyond(LoadDetail::PartAuxiliaryTable);
  if (!Fits(f.stringBase, f.stringBytes, h_.stringBytes)) beyond(LoadDetail::PartLocalStringTable);
  if (!Fits(f.firstProc, f.procCount, h_.procCount)) beyond(LoadDetail::PartProcedureTable);
  if (!Fits(f.lineOffset, f.lineBytes, h_.lineBytes)) beyond(LoadDetail::PartPackedLineTable);
  // The base is ignored when the count is 0, unlike in the checks above, where even an empty range
  // needs a base within its table.
  if (f.relativeFileCount != 0 && !Fits(f.relativeFileBase, f.relativeFileCount, h_.relativeFileCount))
    beyond(LoadDetail::PartRelativeFileTable);
  return f;
}

std::string_view SymbolReader::String(uint32_t tableOffset, uint32_t tableBytes, uint32_t offset,
                                      LoadDetail what) const {
  // This must come first: the subtraction below would wrap for an offset past the table.
  if (offset >= tableBytes) FailFormat(LoadDetail::StringOutsideTable, {what, std::to_string(offset)});
  auto table = file_.View(tableOffset, tableBytes, what);
  const char* begin = reinterpret_cast<const char*>(table.data()) + offset;
  size_t length = strnlen(begin, tableBytes - offset);
  if (length == tableBytes - offset) FailFormat(LoadDetail::StringPastTable, {what});
  return {begin, length};
}

LocalSymbol SymbolReader::ReadLocal(const FileDescriptor& f, uint32_t index) const {
  // The index is not compared with the file's symbol count here; the callers keep it in range.
  // Widening to 64 bits prevents overflow before View checks the position.
  const uint8_t* p = file_
                         .View(h_.symbolOffset + uint64_t(kLocalBytes) * (uint64_t(f.symbolBase) + index), kLocalBytes,
                               LoadDetail::PartSymbol)
                         .data();
  BitLayout bits{file_.LittleEndian()};
  uint32_t word = file_.U32(p + 8);
  LocalSymbol s;
  s.index = index;
  // Name offsets count from the file's own part of the string table, and a string may not run out
  // of that part.
  s.name = String(h_.stringOffset + f.stringBase, f.stringBytes, file_.U32(p), LoadDetail::PartSymbolName);
  s.value = file_.U32(p + 4);
  s.st = bits.St(word);
  s.sc = bits.Sc(word);
  s.aux = bits.Index(word);
  return s;
}

uint32_t SymbolReader::Slot(uint32_t ifd, uint32_t index) const {
  // The selected file's descriptor is already loaded; one for another file is read and checked
  // again on each call.
  FileDescriptor f = ifd == ifd_ ? fd_ : ReadFile(ifd);
  if (index >= f.symbolCount)
    FailFormat(LoadDetail::TypeSymbolBeyondFile,
               {std::to_string(index), std::to_string(ifd), std::to_string(f.symbolCount)});
  return f.symbolBase + index;
}

void SymbolReader::AddSymbol(std::string_view name, TypeIndex type, uint32_t value, bool external) {
  if (name.empty()) return;
  if (external) {
    // Externals are stored with a leading underscore, so the lookup has to use that form as well.
    std::string stored = "_" + std::string(name);
    // An external that the file's own symbols already gave is not added twice.
    if (uint32_t known = db_.globals.Find(stored, NameMatchMode::AsStored)) {
      GlobalSymbol& g = db_.globals.Record(known);
      if (g.address == value) {
        // A symbol first seen without a type can gain one here. A type that is already known is
        // kept.
        if (g.type == kNoType) g.type = type;
        return;
      }
    }
    if (db_.globals.Add(stored, value, type) != 0) FailFull(LoadDetail::NoRoomGlobals);
    return;
  }
  ScopeRecord r{kStaticVariable, value, type, 0, 0, tree_.Name(name), 0};
  // Inside a procedure the symbol belongs to the open scope, otherwise to the unit's statics.
  if (proc_.open)
    tree_.AddVariable(r);
  else
    tree_.AddStatic(r);
}

void SymbolReader::StartProcedure(const LocalSymbol& s) {
  while (tree_.OpenBlocks() > 0) tree_.CloseBlock();  // a procedure left without its end
  proc_ = {};
  // The result type is in the auxiliary entry after the one the symbol points to. Without it the
  // function is taken to return int.
  TypeIndex result = s.aux != kIndexNil ? TypeOf(s.aux + 1) : kNoType;
  std::string d = descriptor::FunctionReturning(result != kNoType ? result : BasicType(kInt), 0);
  TypeIndex type = types_.Store(d);
  // This has to happen before proc_.open is set, or a static procedure would be recorded as a
  // variable inside itself.
  AddSymbol(s.name, type, s.value, s.st == kProcedure);
  proc_.open = true;
  proc_.name = std::string(s.name);
  proc_.address = s.value;
  proc_.symbol = s.index;
  // Taken before the procedure's own block is opened, so that block is number depth + 1 and
  // anything deeper is nested.
  proc_.depth = tree_.OpenBlocks();
  proc_.type = type;
  proc_.descriptor = d;
  tree_.OpenBlock(proc_.name, s.value, 0);
}

// An end outside definitions: the innermost block of the procedure, or the procedure itself.
void SymbolReader::EndScope(const LocalSymbol& s) {
  // An end with no matching open scope is ignored.
  if (!proc_.open || tree_.OpenBlocks() <= proc_.depth) return;
  // End values count from the procedure's address. For a procedure at 0x1000, an end value of 0x40
  // means 0x1040, and a block that began at 0x1010 gets the length 0x30.
  uint32_t end = s.value + proc_.address;
  ScopeRecord* b = tree_.InnermostBlock();
  if (b) b->rangeLength = end > b->value ? end - b->value : 0;
  // More than the procedure's own block is open, so this end closes just a nested one.
  if (tree_.OpenBlocks() > proc_.depth + 1) {
    tree_.CloseBlock(true);
    return;
  }
  if (b) tree_.AddCodeRange(b->value, b->value + b->rangeLength);
  procedureEnds_[proc_.symbol] = end;
  tree_.CloseBlock();
  descriptor::SetParameterCount(proc_.descriptor, proc_.parameters);
  // Stored again under the same index, so that the symbol added at the start now refers to the
  // descriptor with the right parameter count.
  types_.Store(proc_.descriptor, proc_.type);
  proc_ = {};
}

void SymbolReader::ReadLocalSymbols(uint32_t ifd) {
  // Must come first, as everything below reads the symbols of the selected file through fd_.
  UseAuxiliaries(ifd);
  proc_ = {};
  // The keys are indexes within one file, so entries of the previous file would match the wrong
  // procedures. Clearing comes before the early return for that reason.
  procedureEnds_.clear();
  if (fd_.symbolCount == 0) return;
  tree_.OpenUnit(String(h_.stringOffset + fd_.stringBase, fd_.stringBytes, fd_.name, LoadDetail::PartFileName), 0, 0);
  std::vector<uint32_t> definitions;  // waiting to be built
  for (uint32_t k = 0; k < fd_.symbolCount;) {
    LocalSymbol s = ReadLocal(fd_, k);
    uint32_t next = k + 1;
    switch (s.st) {
      case kProcedure:
      case kStaticProcedure:
        StartProcedure(s);
        break;
      case kBlock:
        // Names starting with $Lb mark scopes in the code. Other block symbols are definitions of
        // types, and Define says at which symbol to go on.
        if (!s.name.starts_with("$Lb")) {
          next = Define(s, definitions);
        } else if (proc_.open) {
          // Deeper blocks are still opened, with just the last argument changed, so that each end
          // symbol closes its own block.
          tree_.OpenBlock({}, s.value + proc_.address, 0, tree_.OpenBlocks() < kMaxRecordedDepth);
        }
        break;
      case kEnd:
        EndScope(s);
        break;
      case kParameter:
      case kLocal:
        // Parameters without a name or type are skipped before the count, so they are missing from
        // the procedure's parameter count too.
        if (!proc_.open || s.aux == kIndexNil || s.name.empty()) break;
        if (s.st == kParameter) ++proc_.parameters;
        tree_.AddVariable({s.sc == kScRegister ? kRegisterVariable : kFrameVariable, s.value, TypeOf(s.aux), 0, 0,
                           tree_.Name(s.name), 0});
        break;
      case kGlobal:
      case kStatic:
        if (s.sc != kScAbsolute) AddSymbol(s.name, TypeOf(s.aux), s.value, s.st == kGlobal);
        break;
      case kStruct:
      case kUnion:
      case kEnum:
        next = Define(s, definitions);
        break;
      case kTypedef:
        // The typedef's own slot gets a reference to the target type, so entries that name the
        // typedef by its symbol index resolve through it.
        types_.Store(TypeRefDescriptor(TypeOf(s.aux)), map_.IndexFor(Slot(ifd_, k), db_.types));
        break;
      default:
        break;
    }
    // Definitions met inside another are built once it is done.
    while (!definitions.empty()) {
      uint32_t inner = definitions.back();
      definitions.pop_back();
      // Building one may add others to the list, hence the loop until it is empty. The returned
      // position is not needed, because next already holds where the outer scan continues.
      Define(ReadLocal(fd_, inner), definitions);
    }
    k = next;
  }
  while (tree_.OpenBlocks() > 0) tree_.CloseBlock();
  tree_.Finish();
}

void SymbolReader::ReadExternals() {
  BitLayout bits{file_.LittleEndian()};
  for (uint32_t e = 0; e < h_.externalCount; ++e) {
    const uint8_t* p =
        file_.View(h_.externalOffset + uint64_t(kExternalBytes) * e, kExternalBytes, LoadDetail::PartExternalSymbol)
            .data();
    uint16_t ifd = file_.U16(p + 2);
    uint32_t word = file_.U32(p + 12);
    std::string_view name =
        String(h_.externalStringOffset, h_.externalStringBytes, file_.U32(p + 4), LoadDetail::PartExternalName);
    uint32_t value = file_.U32(p + 8);
    // Without a file there are no auxiliary entries to take a type from, so the symbol is stored
    // untyped.
    if (ifd == kNoFile) {
      AddSymbol(name, kNoType, value, true);
      continue;
    }
    if (bits.St(word) != kGlobal || bits.Sc(word) == kScAbsolute) continue;
    // Type indexes of an external are relative to its own file, which has to be selected before
    // TypeOf is called.
    UseAuxiliaries(ifd);
    AddSymbol(name, TypeOf(bits.Index(word)), value, true);
  }
}

void SymbolReader::Run() {
  if (h_.fileCount > kMaxFiles) FailFull(LoadDetail::TooManyFileDescriptors);
  // The map has to cover the symbols of all files before the first one is read, since a type may
  // refer to a symbol of a later file.
  if (!map_.Cover(h_.symbolCount)) FailFull(LoadDetail::NoRoomTypeMap);
  for (uint32_t ifd = 0; ifd < h_.fileCount; ++ifd) {
    ReadLocalSymbols(ifd);
    // Has to follow the local symbols of the same file, which supply the end addresses of its
    // procedures.
    ReadProcedureLines(ifd);
  }
  // Runs after the files, so globals they defined are already known and AddSymbol can leave out
  // the repeats.
  ReadExternals();
  types_.CheckChains();
}

}  // namespace ecoff

void ReadEcoffSymbols(LoadContext& ctx, const ObjectFile& file, const coff::Layout& layout) {
  ecoff::SymbolReader reader(ctx, file, layout.header.symbolOffset);
  reader.Run();
}

}  // namespace melotax
