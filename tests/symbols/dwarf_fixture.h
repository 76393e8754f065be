// Small programs with hand-written DWARF 2: one compilation unit whose
// abbreviations and entries a test writes, an optional line program, and a
// loader run over the result.
#pragma once

#include <functional>
#include <string>

#include "symbols/readers/load_object.h"
#include "tests/symbols/elf_writer.h"
#include "tests/symbols/fake_load_target.h"

namespace melotax::testing {

// DWARF 2 constants the fixtures use.
namespace dwc {
constexpr uint32_t kCompileUnit = 0x11, kSubprogram = 0x2e, kVariable = 0x34, kBaseType = 0x24, kTypedef = 0x16,
                   kStructure = 0x13, kMember = 0x0d, kArray = 0x01, kSubrange = 0x21, kPointer = 0x0f,
                   kFormalParameter = 0x05;
constexpr uint32_t kName = 0x03, kLowPc = 0x11, kHighPc = 0x12, kType = 0x49, kByteSize = 0x0b, kEncoding = 0x3e,
                   kLocation = 0x02, kMemberLocation = 0x38, kUpperBound = 0x2f, kExternal = 0x3f, kStmtList = 0x10,
                   kBitSize = 0x0d, kBitOffset = 0x0c;
constexpr uint32_t kAddr = 0x01, kData1 = 0x0b, kData4 = 0x06, kString = 0x08, kRef4 = 0x13, kBlock1 = 0x0a,
                   kFlag = 0x0c, kStrp = 0x0e;
}  // namespace dwc

struct DwarfParts {
  explicit DwarfParts(bool littleEndian)
      : little(littleEndian), abbrev(littleEndian), entries(littleEndian), line(littleEndian), str(littleEndian) {}
  bool little;
  ByteWriter abbrev, entries, line, str;

  // One abbreviation with its attributes and forms.
  void Abbrev(uint32_t code, uint32_t tag, bool children, std::initializer_list<std::pair<uint32_t, uint32_t>> specs) {
    abbrev.Uleb(code).Uleb(tag).U8(children ? 1 : 0);
    for (auto [a, f] : specs) abbrev.Uleb(a).Uleb(f);
    abbrev.U8(0).U8(0);
  }
  // The unit offset the next entry will have (entries follow an 11-byte header).
  uint32_t NextOffset() const { return uint32_t(11 + entries.Size()); }
};

struct LoadRun {
  SymbolDb db;
  FakeLoadTarget target;
  CountingProgress progress;
  LoadResult result;
  bool cancelled = false;
  uint8_t stepMode = 0;
  std::string baseTableDirectory;
  ObjectReaders readers;

  void Load(Bytes bytes, bool little, bool withSymbols = true, uint8_t toolchain = kToolchainNone) {
    db.settings.targetLittleEndian = little;
    LoadContext ctx(db, target);
    ctx.progress = &progress;
    ctx.toolchain = toolchain;
    ctx.baseTableDirectory = baseTableDirectory;
    result = LoadObjectBytes(ctx, "prog.elf", std::move(bytes), withSymbols, readers);
    cancelled = ctx.cancelled;
    stepMode = ctx.stepMode;
    db.SortSymbolIndex();
  }
};

// A program with .text at 0x80001000 and the given debug sections.
inline Bytes MakeDwarfProgram(bool little, const std::function<void(DwarfParts&)>& fill) {
  DwarfParts parts(little);
  fill(parts);
  parts.abbrev.U8(0);
  ByteWriter info(little);
  info.U32(uint32_t(7 + parts.entries.Size())).U16(2).U32(0).U8(4).Raw(parts.entries.bytes);
  ElfWriter elf(little);
  elf.Add({".text", 1, 6, 0x80001000, Bytes(64, 0)});
  elf.Add({".debug_info", 1, 0, 0, info.bytes});
  elf.Add({".debug_abbrev", 1, 0, 0, parts.abbrev.bytes});
  if (!parts.line.bytes.empty()) elf.Add({".debug_line", 1, 0, 0, parts.line.bytes});
  if (!parts.str.bytes.empty()) elf.Add({".debug_str", 1, 0, 0, parts.str.bytes});
  elf.Symbols({{"_start", 0x80001000, 1}, {"counter", 0x80002000, 1}});
  return elf.Build();
}

// A line program with the given header values; body holds the opcodes.
inline Bytes LineProgram(bool little, uint16_t version, uint8_t lineRange, uint8_t opcodeBase,
                         const std::vector<std::string>& files, const Bytes& body,
                         const std::vector<uint8_t>& extraLengths = {}) {
  ByteWriter header(little);
  header.U8(4).U8(1).U8(uint8_t(-5)).U8(lineRange).U8(opcodeBase);
  static const uint8_t standard[] = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1};
  for (unsigned op = 1; op < opcodeBase; ++op) header.U8(op <= 12 ? standard[op - 1] : extraLengths.at(op - 13));
  header.U8(0);  // no include directories
  for (const std::string& f : files) header.Str(f).Uleb(0).Uleb(0).Uleb(0);
  header.U8(0);
  ByteWriter program(little);
  program.U16(version).U32(uint32_t(header.Size())).Raw(header.bytes).Raw(body);
  ByteWriter out(little);
  out.U32(uint32_t(program.Size())).Raw(program.bytes);
  return out.bytes;
}

}  // namespace melotax::testing
