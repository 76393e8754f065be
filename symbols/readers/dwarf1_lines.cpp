// DWARF 1 line tables: one .line table per compilation unit, and the
// source-info layout that splits a unit's table among its source files.
#include "symbols/database/text_util.h"
#include "symbols/readers/dwarf1_info_reader.h"

namespace melotax {

namespace dwarf1 {

namespace {
constexpr uint16_t kNoPosition = 0xFFFF;
}  // namespace

// A call with a name, from a unit, opens a module and fills it; a call without one, from a
// function, adds lines to the module kept open. Only the -XCW toolchain keeps a module open after
// the call, so its next named call, or the end of Run, has to close it.
void InfoReader::ReadLines(uint32_t offset, std::string_view name) {
  if (!hasLines_) return;
  bool cw = ctx_.toolchain == kToolchainCw;
  // Functions that share a table would otherwise add its lines again, once for each function.
  if (cw && name.empty() && offset == lastLineTable_) return;
  DwarfCursor c(line_, little_, ".line");
  if (offset > line_.size()) FailFormat(LoadDetail::LineTableOutside, {std::to_string(offset)});
  c.Seek(offset);
  uint32_t length = c.U32(), base = c.U32();
  // The length includes the 8 header bytes. The subtraction can't wrap, because the offset was
  // checked against the section's size above.
  if (length < kTableHeaderBytes || length > line_.size() - offset)
    FailFormat(LoadDetail::LineTableLength, {std::to_string(offset), std::to_string(length)});
  // Returns before a module is opened or closed, so the one kept open stays as it is.
  if (cw && base == 0) return;
  ModuleTable& modules = db_.modules;
  if (!name.empty()) {
    if (cw && keptModule_) modules.CloseModule();
    if (modules.AddModule(name, nullptr) != 0) FailFull(LoadDetail::NoRoomSourceFiles);
    keptModule_ = true;
  } else if (!keptModule_) {
    return;  // lines of a function before its unit named a file
  }
  lastLineTable_ = offset;
  ctx_.stepMode = 2;
  // A length of 38 gives (38 - 8) / 10 = 3 entries; leftover bytes are ignored.
  uint32_t entries = (length - kTableHeaderBytes) / kLineEntryBytes;
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t line = c.U32();
    c.U16();  // the position in the line
    uint32_t delta = c.U32();
    if (line == 0) {
      // The -XCW toolchain marks a table's end with an entry that has no position after it.
      bool continues = cw && i + 1 < entries && ReadU16(line_.data() + c.Pos() + 4, little_) == kNoPosition;
      if (continues) continue;
      break;
    }
    if (modules.AddLine(uint16_t(line), base + delta) != 0) FailFull(LoadDetail::NoRoomLines);
  }
  if (!cw) {
    modules.CloseModule();
    keptModule_ = false;
  }
}

}  // namespace dwarf1

namespace {

using dwarf1::kLineEntryBytes;
using dwarf1::kTableHeaderBytes;
constexpr uint32_t kAllOnes = 0xFFFFFFFF;
constexpr uint32_t kHeaderBytes = 20;

bool IsAbsolute(std::string_view path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() >= 2 && path[1] == ':');
}

class SrcInfoReader {
 public:
  SrcInfoReader(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                const UnitDirectories& directories)
      : ctx_(ctx), little_(file.LittleEndian()), directories_(directories) {
    srcinfo_ = file.View(sections.srcinfo.offset, sections.srcinfo.size, ".debug_srcinfo");
    names_ = file.View(sections.sfnames.offset, sections.sfnames.size, ".debug_sfnames");
    line_ = file.View(sections.line.offset, sections.line.size, ".line");
  }

  void Run();

 private:
  // Both are relative to the unit's header: delta to its line offset, name to its names offset.
  struct Pair {
    uint32_t delta, name;
  };
  void ReadUnit(uint32_t lineOffset, uint32_t namesOffset, const std::vector<Pair>& pairs);
  std::string_view Name(uint32_t offset) const {
    DwarfCursor c(names_, little_, ".debug_sfnames");
    c.Seek(offset);
    return c.CString();
  }
  void OpenModule(std::string_view name, uint32_t lineOffset);

  LoadContext& ctx_;
  bool little_;
  const UnitDirectories& directories_;
  std::span<const uint8_t> srcinfo_, names_, line_;
};

// With gccExtFlag the name is split into file and directory, and a relative directory is put after
// the unit's compilation directory: C:\work and src/a.c give C:\work\src/ and a.c. Those
// directories come from ReadDwarf1Info, so it must run first; without an entry the name's own
// directory is used.
void SrcInfoReader::OpenModule(std::string_view name, uint32_t lineOffset) {
  ModuleTable& modules = ctx_.db.modules;
  int failed;
  if (ctx_.db.settings.gccExtFlag) {
    std::string_view tail = PathTail(name);
    std::string own(name.substr(0, name.size() - tail.size()));
    auto dir = directories_.find(lineOffset);
    std::string directory = own;
    if (!IsAbsolute(name) && dir != directories_.end()) {
      directory = dir->second;
      if (!directory.empty() && directory.back() != '/' && directory.back() != '\\') directory += '\\';
      directory += own;
    }
    failed = modules.AddModule(tail, directory.c_str());
  } else {
    failed = modules.AddModule(name, nullptr);
  }
  if (failed) FailFull(LoadDetail::NoRoomSourceFiles);
  ctx_.stepMode = 2;
}

// The first pair names the unit's table, whose header gives the base
// address; each further pair opens a source file whose lines run up to the
// next pair's position.
void SrcInfoReader::ReadUnit(uint32_t lineOffset, uint32_t namesOffset, const std::vector<Pair>& pairs) {
  DwarfCursor c(line_, little_, ".line");
  // Added in 64 bits, so that a large delta can't wrap round and pass the range check.
  uint64_t table = uint64_t(lineOffset) + pairs[0].delta;
  if (table > line_.size()) FailFormat(LoadDetail::SourceInfoOutside);
  c.Seek(size_t(table));
  uint32_t length = c.U32(), base = c.U32();
  if (length < kTableHeaderBytes || length > line_.size() - table)
    FailFormat(LoadDetail::LineTableLength, {std::to_string(table), std::to_string(length)});
  uint64_t tableEnd = table + length;
  ModuleTable& modules = ctx_.db.modules;
  for (size_t i = 1; i < pairs.size(); ++i) {
    uint64_t from = uint64_t(lineOffset) + pairs[i].delta;
    // With a table at 100 of length 48 and further pairs at 108 and 128, the first file gets the
    // bytes 108 to 128 and the second 128 to 148, two entries each.
    uint64_t to = i + 1 < pairs.size() ? uint64_t(lineOffset) + pairs[i + 1].delta : tableEnd;
    if (from < table + kTableHeaderBytes || from > tableEnd || to > tableEnd)
      FailFormat(LoadDetail::SourceInfoEntryOutside);
    OpenModule(Name(namesOffset + pairs[i].name), lineOffset);
    c.Seek(size_t(from));
    while (c.Pos() + kLineEntryBytes <= to) {
      uint32_t line = c.U32();
      c.U16();
      uint32_t delta = c.U32();
      if (line == 0) break;
      if (modules.AddLine(uint16_t(line), base + delta) != 0) FailFull(LoadDetail::NoRoomLines);
    }
    modules.CloseModule();
  }
}

void SrcInfoReader::Run() {
  DwarfCursor c(srcinfo_, little_, ".debug_srcinfo");
  bool first = true, allOnesLayout = false;
  while (c.Remaining() >= kHeaderBytes) {
    uint32_t lineOffset = c.U32(), namesOffset = c.U32();
    c.U32();  // the unit's code range
    c.U32();
    uint32_t mark = c.U32();
    if (first)
      allOnesLayout = mark == kAllOnes;
    else if (!allOnesLayout && mark != kAllOnes)
      break;
    first = false;
    std::vector<Pair> pairs;
    while (c.Remaining() >= 4) {
      uint32_t delta = c.U32();
      // This toolchain ends the list with a single word, so it must be tested before a name is
      // read; the name would otherwise be taken from the next unit's header.
      if (ctx_.toolchain == kToolchainD && delta == kAllOnes) break;
      uint32_t name = c.U32();
      if (name == kAllOnes) break;
      pairs.push_back({delta, name});
    }
    // ReadUnit takes the table's position from the first pair, so it needs at least one.
    if (!pairs.empty()) ReadUnit(lineOffset, namesOffset, pairs);
  }
}

}  // namespace

void ReadSrcInfoLines(LoadContext& ctx, const ObjectFile& file, const ElfSections& sections,
                      const UnitDirectories& directories) {
  if (!sections.srcinfo.present || !sections.sfnames.present || !sections.line.present) return;
  SrcInfoReader reader(ctx, file, sections, directories);
  reader.Run();
}

}  // namespace melotax
