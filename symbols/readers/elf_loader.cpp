/*
 * Loads a MIPS executable by passing its bytes through one ElfLoader: the header is checked,
 * program bytes go to the target, global symbols and debug information go to the database, and the
 * program counter is set last. ScanSections fills sections_, where the later steps find their
 * tables, so it has to run before ReadSymbols and ReadDebugInformation. With symbols, the GNU
 * toolchain needs two scans, because a section's target address can depend on symbols that are
 * read between them. Faults travel as LoadFailure up to LoadElfImage, which turns them into a
 * LoadResult; a cancel ends the loops early and comes back in ctx.cancelled.
 */
#include "symbols/readers/elf_loader.h"

#include <cstring>

#include "symbols/database/text_util.h"
#include "symbols/readers/base_tables.h"
#include "symbols/readers/dwarf2_reader.h"

namespace melotax {

namespace {

constexpr uint32_t kPieceBytes = 512;
// Marks entry_ as not yet set; 0 would not do, as it is a possible section address.
constexpr uint32_t kNoAddress = 0xFFFFFFFF;
constexpr uint16_t kMachineMips = 8, kMachineMipsLittle = 10;
constexpr uint16_t kTypeExecutable = 2;
constexpr uint32_t kSectionProgBits = 1, kSectionSymtab = 2, kSectionStrtab = 3;
constexpr uint32_t kSectionMipsDebug = 0x70000005, kSectionMipsDwarf = 0x7000001E;
constexpr uint32_t kFlagAlloc = 2;
constexpr size_t kMaxSegmentMap = 64;

// Keeps the separator at the end of the directory; a bare file name gives an empty string.
std::string DirectoryOf(const std::string& path) {
  size_t tail = path.size() - PathTail(path).size();
  return path.substr(0, tail);
}

// The zero defaults count as "no such table": phoff 0 skips the program headers, shnum 0 the
// sections.
struct ElfHeader {
  uint32_t phoff = 0, shoff = 0;
  uint16_t phnum = 0, shnum = 0, shstrndx = 0;
};

// The first six words of a 40-byte entry. ReadSectionHeader fills them by position, so the order
// here must stay that of the file.
struct SectionHeader {
  uint32_t name, type, flags, addr, offset, size;
};

class ElfLoader {
 public:
  ElfLoader(LoadContext& ctx, const std::string& name, std::vector<uint8_t> bytes, ElfLoadFlags flags)
      : ctx_(ctx),
        name_(name),
        file_(std::move(bytes), ctx.db.settings.targetLittleEndian),
        progress_(int32_t(file_.Size() > 0x7FFFFFFF ? 0x7FFFFFFF : file_.Size()), ctx.progress),
        flags_(flags) {}

  void Run();

 private:
  void ReadHeader();
  SectionHeader ReadSectionHeader(uint32_t index) const;
  void LoadSegments();
  void ReadSegmentMaps();
  void ScanSections(bool loadContents);
  void WriteToTarget(uint32_t address, uint32_t offset, uint32_t size, LoadDetail what);
  void ReadSymbols(bool skipKnown);
  void LookUpRelocationSymbols();
  void SetEntryPc();
  void ReadDebugInformation(bool dwarf2, bool symbolsAfterDwarf);
  void RunReader(const ElfDebugReader ElfDebugReaders::*which, UnitDirectories& directories);
  std::string SectionName(uint32_t offset) const;
  uint32_t TargetAddress(uint32_t address) const;

  LoadContext& ctx_;
  std::string name_;
  ObjectFile file_;
  // Takes its total from file_.Size(), so it must stay declared after file_: members are
  // initialised in declaration order. The total is capped at 0x7FFFFFFF to fit an int32_t.
  LoadProgress progress_;
  ElfLoadFlags flags_;
  ElfHeader header_;
  ElfSections sections_;
  SectionRef shstrtab_;
  // Filled for the GNU toolchain only; while it is empty, PhysicalFromVirtual returns addresses
  // unchanged.
  std::vector<SegmentMapEntry> segments_;
  // The address of the first .text section met by a scan that writes, before any translation.
  uint32_t entry_ = kNoAddress;
};

void ElfLoader::ReadHeader() {
  if (file_.Size() < 52) FailFormat(LoadDetail::FileTooShortForHeader);
  const uint8_t* h = file_.View(0, 52, LoadDetail::PartElfHeader).data();
  if (std::memcmp(h + 1, "ELF", 3) != 0) FailFormat(LoadDetail::NotElf);
  if (h[4] != 1) FailFormat(LoadDetail::Not32Bit, {std::to_string(h[4])});
  bool bigFile = h[5] == 2;
  // Equal means a mismatch, since one flag says big and the other little. This has to come before
  // the reads below, because file_ decodes numbers in the target's byte order.
  if (bigFile == ctx_.db.settings.targetLittleEndian) {
    FailFormat(bigFile ? LoadDetail::FileBigTargetLittle : LoadDetail::FileLittleTargetBig);
  }
  uint16_t type = file_.U16(h + 16), machine = file_.U16(h + 18);
  if (machine != kMachineMips && machine != kMachineMipsLittle)
    FailFormat(LoadDetail::NotMips, {std::to_string(machine)});
  if (type != kTypeExecutable) FailFormat(LoadDetail::NotExecutable, {std::to_string(type)});
  header_.phoff = file_.U32(h + 28);
  header_.shoff = file_.U32(h + 32);
  header_.phnum = file_.U16(h + 44);
  header_.shnum = file_.U16(h + 48);
  header_.shstrndx = file_.U16(h + 50);
}

SectionHeader ElfLoader::ReadSectionHeader(uint32_t index) const {
  // Computed in 64 bits so that a large offset cannot wrap round to a small one before View checks
  // it. With shoff 52, entry 3 starts at 52 + 120 = 172.
  const uint8_t* p = file_.View(uint64_t(header_.shoff) + 40ull * index, 40, LoadDetail::PartSectionHeader).data();
  return {file_.U32(p), file_.U32(p + 4), file_.U32(p + 8), file_.U32(p + 12), file_.U32(p + 16), file_.U32(p + 20)};
}

std::string ElfLoader::SectionName(uint32_t offset) const {
  // Also keeps the subtraction below from going under zero. A name without a terminator ends with
  // the table.
  if (offset >= shstrtab_.size) FailFormat(LoadDetail::SectionNameOutside);
  auto names = file_.View(shstrtab_.offset, shstrtab_.size, LoadDetail::PartSectionNameTable);
  const char* begin = reinterpret_cast<const char*>(names.data()) + offset;
  return std::string(begin, strnlen(begin, shstrtab_.size - offset));
}

// Where a section's bytes go for the GNU toolchain. A segment map takes precedence; without one,
// addresses from data up to but not including edata move to erdata. With data 0x80020000 and
// erdata 0x80010000, address 0x80020100 becomes 0x80010100.
uint32_t ElfLoader::TargetAddress(uint32_t address) const {
  if (ctx_.toolchain != kToolchainGnu) return address;
  if (!segments_.empty()) return PhysicalFromVirtual(segments_, address);
  const DataRelocation& r = ctx_.relocation;
  if (r.active && address >= r.data && address < r.edata) return address - r.data + r.erdata;
  return address;
}

// Writes file bytes to the target in pieces; a cancel stops before the next piece.
void ElfLoader::WriteToTarget(uint32_t address, uint32_t offset, uint32_t size, LoadDetail what) {
  // The qualifier is needed: inside the class the plain name finds this member, not the free
  // function.
  melotax::WriteToTarget(ctx_.target, progress_, file_.View(offset, size, what), address, kPieceBytes);
}

// Writes the file bytes of the program headers at their virtual addresses, without translation.
// Run uses it for one toolchain, ahead of the section scan.
void ElfLoader::LoadSegments() {
  if (header_.phoff == 0) return;
  for (uint32_t i = 0; i < header_.phnum && !progress_.Cancelled(); ++i) {
    const uint8_t* p = file_.View(uint64_t(header_.phoff) + 32ull * i, 32, LoadDetail::PartProgramHeader).data();
    WriteToTarget(file_.U32(p + 8), file_.U32(p + 4), file_.U32(p + 16), LoadDetail::PartProgramSegment);
  }
}

void ElfLoader::ReadSegmentMaps() {
  segments_.clear();
  if (header_.phoff == 0) return;
  for (uint32_t i = 0; i < header_.phnum && segments_.size() < kMaxSegmentMap; ++i) {
    const uint8_t* p = file_.View(uint64_t(header_.phoff) + 32ull * i, 32, LoadDetail::PartProgramHeader).data();
    uint32_t vaddr = file_.U32(p + 8), paddr = file_.U32(p + 12);
    // Segments with equal addresses would translate to themselves and are left out. The size is
    // the one in memory, so space beyond the file bytes is translated too.
    if (vaddr != paddr) segments_.push_back({vaddr, paddr, file_.U32(p + 20)});
  }
}

// Rebuilds sections_ from nothing, so a second call gives the same references again. With
// loadContents clear it only records where sections lie; the target, entry_ and the code range
// stay untouched.
void ElfLoader::ScanSections(bool loadContents) {
  sections_ = {};
  if (header_.shnum == 0) return;
  if (header_.shstrndx >= header_.shnum) FailFormat(LoadDetail::SectionNameTableIndex);
  SectionHeader names = ReadSectionHeader(header_.shstrndx);
  // Called for its range check alone, so that a bad name table is reported before a name is looked
  // up in it.
  file_.View(names.offset, names.size, LoadDetail::PartSectionNameTable);
  shstrtab_ = {names.offset, names.size, true};

  bool stopWriting = false;
  for (uint32_t i = 0; i < header_.shnum && !progress_.Cancelled(); ++i) {
    SectionHeader s = ReadSectionHeader(i);
    SectionRef ref{s.offset, s.size, true};
    if (s.type == kSectionProgBits || s.type == kSectionMipsDebug || s.type == kSectionMipsDwarf) {
      std::string name = SectionName(s.name);
      // A section of this type can supply DWARF 2 data, but is never taken for .line or .debug and
      // never written to the target.
      bool debugOnly = s.type == kSectionMipsDwarf;
      if (!debugOnly && (name == ".vline" || name == ".line")) {
        sections_.line = ref;
      } else if (!debugOnly && (name == ".vdebug" || name == ".debug")) {
        sections_.dwarf1 = ref;
        sections_.vdebug = name == ".vdebug";
        // Sections after this one are still recorded, but their contents no longer reach the
        // target.
        if (ctx_.toolchain == kToolchainGnu) stopWriting = true;
      } else if (name == ".debug_srcinfo") {
        sections_.srcinfo = ref;
      } else if (name == ".debug_sfnames") {
        sections_.sfnames = ref;
      } else if (name == ".debug_line") {
        sections_.debugLine = ref;
        sections_.dwarfFlags |= 1;
      } else if (name == ".debug_info" || name == ".debug_abbrev" || name == ".debug_loc") {
        (name == ".debug_info"     ? sections_.debugInfo
         : name == ".debug_abbrev" ? sections_.debugAbbrev
                                   : sections_.debugLoc) = ref;
        // Any of the three names sets the bit that makes Run choose DWARF 2, so the reader call
        // still tests debugInfo.present.
        sections_.dwarfFlags |= 2;
      } else if (name == ".debug_str") {
        sections_.debugStr = ref;  // names of today's compilers live here
      } else if (!debugOnly && loadContents && !stopWriting && (s.flags & kFlagAlloc)) {
        if (name == ".text") {
          if (entry_ == kNoAddress) entry_ = s.addr;
          // A start of 0 counts as unset; a range that is already there is kept.
          if (ctx_.db.settings.codeRangeStart == 0) {
            ctx_.db.settings.codeRangeStart = s.addr;
            ctx_.db.settings.codeRangeLength = s.size;
          }
        }
        WriteToTarget(TargetAddress(s.addr), s.offset, s.size, LoadDetail::PartSectionContents);
      }
    } else if (s.type == kSectionSymtab) {
      sections_.symtab = ref;
      // A symbol takes 16 bytes; an incomplete last one is dropped, so 100 bytes give 6 symbols.
      sections_.symbolCount = s.size / 16;
    } else if (s.type == kSectionStrtab) {
      std::string name = SectionName(s.name);
      if (name == ".strtab")
        sections_.strtab = ref;
      else if (name == ".vdbstrtab")
        sections_.vdbstrtab = ref;
    }
  }
}

// Adds the global and weak symbols to the global table. Without a string or symbol table there is
// nothing to add, which is not a fault. With skipKnown, a name already stored keeps its record and
// the symbol table only fills the gaps.
void ElfLoader::ReadSymbols(bool skipKnown) {
  if (!sections_.strtab.present || !sections_.symtab.present) return;
  auto strings = file_.View(sections_.strtab.offset, sections_.strtab.size, LoadDetail::PartSymbolNameTable);
  if (!progress_.Advance(sections_.strtab.size)) return;
  auto table = file_.View(sections_.symtab.offset, 16ull * sections_.symbolCount, LoadDetail::PartSymbolTable);
  GlobalSymbolTable& globals = ctx_.db.globals;
  for (uint32_t i = 0; i < sections_.symbolCount; ++i) {
    const uint8_t* p = table.data() + 16ull * i;
    // The binding is the upper half of the byte: 0x12 gives 1, global; 2 is weak. Local symbols
    // are passed over.
    uint8_t binding = p[12] >> 4;
    if (binding != 1 && binding != 2) continue;
    uint32_t nameOffset = file_.U32(p);
    if (nameOffset >= strings.size()) FailFormat(LoadDetail::SymbolNameOutside);
    const char* begin = reinterpret_cast<const char*>(strings.data()) + nameOffset;
    std::string_view name(begin, strnlen(begin, strings.size() - nameOffset));
    if (name.empty()) continue;
    if (ctx_.toolchain == kToolchainC && name.starts_with("..")) continue;
    if (skipKnown && globals.Find(name, NameMatchMode::AsStored)) continue;
    if (globals.Add(name, file_.U32(p + 4), kNoType) != 0) FailFull(LoadDetail::NoRoomGlobals);
  }
  ctx_.db.SortSymbolIndex();
}

void ElfLoader::LookUpRelocationSymbols() {
  GlobalSymbolTable& g = ctx_.db.globals;
  DataRelocation& r = ctx_.relocation;
  uint32_t xfer = 0;
  // Drops the values left by an earlier load. Only the presence of __xfer counts, its address is
  // not used; the other three symbols give the range that TargetAddress moves.
  r = {};
  r.active = g.LookupAddress("__xfer", xfer);
  if (!r.active) return;
  g.LookupAddress("__erdata", r.erdata);
  g.LookupAddress("__data", r.data);
  g.LookupAddress("__edata", r.edata);
}

// Sets the program counter from .text first, then lets a start symbol override it. The names are
// tried in order and the first one found wins.
void ElfLoader::SetEntryPc() {
  if (entry_ != kNoAddress) ctx_.target.SetPc(PhysicalFromVirtual(segments_, entry_));
  for (const char* start : {"___start", "__start", "_start"}) {
    uint32_t record = ctx_.db.globals.Find(start, NameMatchMode::AsStored);
    if (!record) continue;
    ctx_.target.SetPc(PhysicalFromVirtual(segments_, ctx_.db.globals.Record(record).address));
    // In a load without symbols, modules can only come from an earlier load, and their line
    // information may still serve for a source view.
    if (!flags_.withSymbols && ctx_.db.modules.Count() != 0) ctx_.stepMode = 2;
    break;
  }
}

// Does nothing when there is no reader table or its entry for this format is empty.
void ElfLoader::RunReader(const ElfDebugReader ElfDebugReaders::*which, UnitDirectories& directories) {
  if (flags_.readers && flags_.readers->*which) (flags_.readers->*which)(ctx_, file_, sections_, directories);
}

void ElfLoader::ReadDebugInformation(bool dwarf2, bool symbolsAfterDwarf) {
  // Shared by the readers below: the information readers fill it and the line readers use it, so
  // the information has to be read first.
  UnitDirectories directories;
  // No start-up option names the VDEBUG toolchain: its programs are also known by their .vdebug section.
  bool vdebug = ctx_.toolchain == kToolchainVdebug || (!dwarf2 && sections_.vdebug);
  if (vdebug) {
    ctx_.db.settings.debugFormat = 2;
    RunReader(&ElfDebugReaders::vdebugInfo, directories);
  } else if (dwarf2) {
    if (sections_.debugInfo.present) ReadDwarf2Info(ctx_, file_, sections_, directories);
    // Stands outside the test for .debug_info because Run left the symbols out for this case; they
    // are read here even without that section.
    if (symbolsAfterDwarf) ReadSymbols(true);
  } else if (sections_.dwarf1.present) {
    RunReader(&ElfDebugReaders::dwarf1Info, directories);
  }
  if (vdebug) RunReader(&ElfDebugReaders::vdebugLines, directories);
  if (sections_.dwarfFlags & 1) ReadDwarf2Lines(ctx_, file_, sections_, directories, DirectoryOf(name_));
  if ((ctx_.toolchain == kToolchainGnu || ctx_.toolchain == kToolchainD) && sections_.srcinfo.present &&
      sections_.sfnames.present)
    RunReader(&ElfDebugReaders::srcInfoLines, directories);
}

// The order matters: segment maps come before the first scan, which may already translate
// addresses, and the symbols before the relocation lookup and the second scan.
void ElfLoader::Run() {
  ctx_.db.settings.debugFormat = 1;
  ReadHeader();
  if (ctx_.toolchain == kToolchainCw) LoadSegments();
  ctx_.db.settings.programDrive = name_.size() >= 2 && name_[1] == ':' ? name_[0] : 0;
  if (ctx_.toolchain == kToolchainGnu) ReadSegmentMaps();
  // With symbols, the GNU toolchain's first scan only locates the tables; writing waits until
  // LookUpRelocationSymbols has the data addresses.
  bool firstScanWrites = !(ctx_.toolchain == kToolchainGnu && flags_.withSymbols);
  ScanSections(firstScanWrites);

  if (flags_.withSymbols && !progress_.Cancelled()) {
    ctx_.baseTypeCount = 0;
    LoadElfBaseTables(ctx_, name_);
    ctx_.db.settings.underscoreRule = true;
    bool dwarf2 = sections_.dwarfFlags & 2;
    bool symbolsAfterDwarf = ctx_.toolchain == kToolchainC && dwarf2;
    if (!symbolsAfterDwarf) ReadSymbols(false);
    if (ctx_.toolchain == kToolchainGnu) {
      LookUpRelocationSymbols();
      ScanSections(true);
    }
    if (!progress_.Cancelled()) ReadDebugInformation(dwarf2, symbolsAfterDwarf);
  }
  ctx_.cancelled = progress_.Cancelled();
  // After a cancel the program counter stays as it was, since the program may be only partly in
  // memory.
  if (!ctx_.cancelled) SetEntryPc();
}

}  // namespace

// The first entry that holds the address wins. Subtracting before comparing avoids overflow for a
// segment that ends at the top of the address space. With virtual 0x80010000, physical 0x00010000
// and size 0x2000, address 0x80011234 becomes 0x00011234.
uint32_t PhysicalFromVirtual(const std::vector<SegmentMapEntry>& map, uint32_t address) {
  for (const SegmentMapEntry& e : map)
    if (address >= e.virtualAddress && address - e.virtualAddress < e.size)
      return address - e.virtualAddress + e.physicalAddress;
  return address;
}

// Only LoadFailure is caught here. What was written or stored before a fault stays, so clearing up
// is left to the caller.
LoadResult LoadElfImage(LoadContext& ctx, const std::string& name, std::vector<uint8_t> bytes, ElfLoadFlags flags) {
  ctx.cancelled = false;
  ctx.stepMode = 0;
  try {
    ElfLoader loader(ctx, name, std::move(bytes), flags);
    loader.Run();
  } catch (const LoadFailure& failure) {
    return failure.Result();
  }
  return {};
}

}  // namespace melotax
