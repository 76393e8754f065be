/*
 * Starts from the hand-written gallery model and overwrites its sizes, offsets, addresses, places
 * and lines with what the DWARF 2 load and the ELF bytes say. Names tie the two together, except
 * nested blocks, which are paired by position. The model is the yardstick: anything it describes
 * that the load lacks goes to Missing, which throws. Scope records are first rebuilt into
 * ScopeBlock trees, then copied into the model's functions. Frame sizes come last, since they need
 * both the function ranges and the section contents.
 */
#include "tests/symbols/formats/compiled_gallery.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "tests/symbols/formats/fixture_locators.h"
#include "tests/symbols/formats/gallery_program.h"

namespace melotax::testing::formats {

namespace {

// ELF section types (contents in the file, no contents in the file) and the flag of sections that
// take up memory at run time.
constexpr uint32_t kProgBits = 1, kNoBits = 8, kAlloc = 2;

[[noreturn]] void Missing(const std::string& what) {
  throw std::runtime_error(what + " is missing from the compiled gallery program");
}

// A block of the DWARF 2 scope records: its record and the variables and blocks inside.
struct ScopeBlock {
  ScopeRecord record;
  std::vector<uint32_t> variables;  // record indexes
  std::vector<ScopeBlock> blocks;
};

// The records form a flat list in which a block's contents follow it up to its end record. On
// return, at is past that end, so the caller continues with the next sibling. For the records f,
// a, inner, b, end, end from index 0, f gets variable 1 and one block, which holds variable 3.
ScopeBlock ReadBlock(ScopeTable& scopes, uint32_t& at) {
  ScopeBlock b{scopes.Record(at++), {}, {}};
  while (at < scopes.Count()) {
    const ScopeRecord& r = scopes.Record(at);
    if (r.kind == kBlockEnd) {
      ++at;
      break;
    }
    // A new unit also ends the block, but its record is not consumed.
    if (r.kind == kUnitScope) break;
    if (r.kind == kBlockScope)
      b.blocks.push_back(ReadBlock(scopes, at));
    else
      b.variables.push_back(at++);
  }
  return b;
}

// The first block record of that name wins, so a function's name has to be unique among the
// program's blocks.
ScopeBlock FunctionBlock(ScopeTable& scopes, const std::string& name) {
  for (uint32_t i = 0; i < scopes.Count(); ++i)
    if (scopes.Record(i).kind == kBlockScope && scopes.RecordName(i) == name) return ReadBlock(scopes, i);
  Missing("function " + name);
}

uint32_t StaticAddress(ScopeTable& scopes, const std::string& name) {
  for (uint32_t i = 0; i < scopes.Count(); ++i)
    if (scopes.Record(i).kind == kStaticVariable && scopes.RecordName(i) == name) return scopes.Record(i).value;
  Missing("static " + name);
}

// Looks only at the block's own variables, not at those of nested blocks. Parameters and outermost
// locals are both found in the function's block. Compiled variables the model doesn't name are
// ignored.
void FillVariables(ScopeTable& scopes, const ScopeBlock& block, std::vector<Variable>& variables) {
  for (Variable& v : variables) {
    auto found = std::find_if(block.variables.begin(), block.variables.end(),
                              [&](uint32_t i) { return scopes.RecordName(i) == v.name; });
    if (found == block.variables.end()) Missing("variable " + v.name);
    const ScopeRecord& r = scopes.Record(*found);
    v.place = r.kind == kRegisterVariable ? Place::Register : r.kind == kFrameVariable ? Place::Frame : Place::Static;
    // A register number, a signed frame offset or an address, depending on the place.
    v.value = int32_t(r.value);
  }
}

void FillBlock(ScopeTable& scopes, const ScopeBlock& from, Block& to) {
  to.low = from.record.value;
  to.high = from.record.value + from.record.rangeLength;
  FillVariables(scopes, from, to.variables);
  // Blocks have no names to match by, so their number and order must agree with the model.
  if (from.blocks.size() != to.blocks.size()) Missing("a nested block");
  for (size_t i = 0; i < to.blocks.size(); ++i) FillBlock(scopes, from.blocks[i], to.blocks[i]);
}

// The size of the frame the function's prologue allocates: its first
// "addiu sp,sp,-n".
uint32_t FrameSize(const std::vector<Section>& sections, const Function& fn, bool little) {
  for (const Section& s : sections) {
    // Contents are used for the upper bound, not the size, because the instructions are read from
    // them.
    if (fn.low < s.address || fn.high > s.address + s.contents.size()) continue;
    for (uint32_t at = fn.low; at + 4 <= fn.high; at += 4) {
      uint32_t word = GetU32(s.contents, at - s.address, little);
      // For 0x27BDFFE0 the low half is -32, so the frame has 32 bytes. A positive amount gives
      // stack back and is skipped.
      if (word >> 16 == 0x27BD && int16_t(word) < 0) return uint32_t(-int32_t(int16_t(word)));
    }
  }
  Missing("the prologue of " + fn.name);
}

// The caller's stack pointer lies frameSize above the function's own, so with a 32-byte frame the
// offset -8 becomes 24. Registers and static addresses stay as they are.
void RebaseFrames(std::vector<Variable>& variables, uint32_t frameSize) {
  for (Variable& v : variables)
    if (v.place == Place::Frame) v.value += int32_t(frameSize);
}

void RebaseFrames(Block& block, uint32_t frameSize) {
  RebaseFrames(block.variables, frameSize);
  for (Block& inner : block.blocks) RebaseFrames(inner, frameSize);
}

}  // namespace

// Reads the 32-bit ELF layout, in which a section header has 40 bytes; names is the index of the
// section that holds the section names.
std::vector<Section> ElfAllocatedSections(const Bytes& elf, bool little) {
  uint32_t shoff = GetU32(elf, 32, little);
  uint16_t count = GetU16(elf, 48, little), names = GetU16(elf, 50, little);
  uint32_t nameTable = GetU32(elf, shoff + 40 * size_t(names) + 16, little);
  std::vector<Section> sections;
  for (uint16_t i = 0; i < count; ++i) {
    size_t h = shoff + 40 * size_t(i);
    uint32_t type = GetU32(elf, h + 4, little), flags = GetU32(elf, h + 8, little);
    if (!(flags & kAlloc) || (type != kProgBits && type != kNoBits)) continue;
    std::string name(reinterpret_cast<const char*>(&elf.at(nameTable + GetU32(elf, h, little))));
    uint32_t address = GetU32(elf, h + 12, little), offset = GetU32(elf, h + 16, little),
             size = GetU32(elf, h + 20, little);
    // A section without file contents keeps its size but gets no bytes; its offset must not be
    // used to read any.
    Bytes contents = type == kNoBits ? Bytes{} : Bytes(elf.begin() + offset, elf.begin() + offset + size);
    sections.push_back({name, address, contents, size});
  }
  return sections;
}

Program CompiledGallery(SymbolDb& db, const Bytes& elf, bool little) {
  Program p = GalleryProgram(little);
  // Member places and sizes as the compiler laid the structures out.
  for (Type& t : p.types) {
    if (t.kind != Type::Struct && t.kind != Type::Union) continue;
    TypeIndex compiled = db.types.FindStructTag(t.name);
    if (!compiled) Missing("struct " + t.name);
    StructLayout layout = db.types.Layout(compiled);
    t.size = layout.size;
    for (Member& m : t.members) {
      auto found = std::find_if(layout.members.begin(), layout.members.end(),
                                [&](const MemberInfo& c) { return c.name == m.name; });
      if (found == layout.members.end()) Missing("member " + m.name);
      m.offset = found->offset;
      // The load packs a bit field's width in the high byte and its position in the low one:
      // 0x0305 is 3 bits wide at bit 5.
      if (found->place == MemberInfo::Place::BitField) {
        m.width = uint8_t(found->bitField >> 8);
        m.position = uint8_t(found->bitField);
      }
    }
  }
  // Global variables and functions the model covers, kept so that they don't appear a second time
  // among the plain symbols.
  std::set<std::string> described;
  for (SourceFile& f : p.files) {
    for (Variable& v : f.globals) {
      uint32_t address = 0;
      if (!db.globals.FindAddress(v.name, address)) Missing("global " + v.name);
      v.value = int32_t(address);
      described.insert(v.name);
    }
    for (Variable& v : f.statics) v.value = int32_t(StaticAddress(db.scopes, v.name));
    uint32_t module = db.modules.FindByName(f.name);
    if (!module) Missing("the lines of " + f.name);
    for (Function& fn : f.functions) {
      ScopeBlock block = FunctionBlock(db.scopes, fn.name);
      fn.low = block.record.value;
      fn.high = block.record.value + block.record.rangeLength;
      FillVariables(db.scopes, block, fn.parameters);
      FillBlock(db.scopes, block, fn.body);
      fn.lines.clear();
      const ModuleRecord& m = db.modules.Module(module);
      for (uint32_t i = 0; i < m.lineCount; ++i) {
        const LineRecord& line = db.modules.Line(module, i);
        // The module's lines span all its functions; the end address is exclusive, so a line at
        // fn.high belongs to what follows.
        if (line.address >= fn.low && line.address < fn.high) fn.lines.emplace_back(line.line, line.address);
      }
      std::sort(fn.lines.begin(), fn.lines.end(), [](auto& a, auto& b) { return a.second < b.second; });
      // The function's own line is read from the first entry, which is right only if that entry
      // sits at the entry point.
      if (fn.lines.empty() || fn.lines.front().second != fn.low) Missing("the first line of " + fn.name);
      fn.line = fn.lines.front().first;
      described.insert(fn.name);
    }
  }
  p.sections = ElfAllocatedSections(elf, little);
  for (SourceFile& f : p.files)
    for (Function& fn : f.functions) fn.frameSize = FrameSize(p.sections, fn, little);
  p.plainSymbols.clear();
  // Global records count from 1.
  for (uint32_t i = 1; i <= db.globals.Count(); ++i) {
    std::string name = UnpackName(db.pool, db.globals.Record(i).name);
    if (!described.count(name)) p.plainSymbols.emplace_back(name, db.globals.Record(i).address);
  }
  return p;
}

// Works on its own copy. It needs the frameSize set by CompiledGallery, and a second pass would
// add it again.
Program FramesFromOwnStack(Program program) {
  for (SourceFile& f : program.files)
    for (Function& fn : f.functions) {
      RebaseFrames(fn.parameters, fn.frameSize);
      RebaseFrames(fn.body, fn.frameSize);
    }
  return program;
}

}  // namespace melotax::testing::formats
