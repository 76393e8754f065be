/*
 * Builds a MIPS ECOFF executable with its symbolic tables. Each source file is first collected in
 * a FileParts whose symbol, auxiliary and string indexes count from that file's own start; Build
 * then joins the parts and writes the bases into the file descriptors. Types are described only in
 * file 0, and words that refer to them are patched once all their symbol indexes are known. The
 * tables are laid out before anything is output, so the order of layout and the order of writing
 * must agree.
 */
#include "tests/symbols/formats/ecoff_writer.h"

#include <algorithm>
#include <memory>

#include "symbols/readers/coff_codes.h"
#include "tests/symbols/elf_writer.h"

namespace melotax::testing::formats {

namespace {

using namespace ecoff;

// Sizes of the symbolic header, a file descriptor and a procedure descriptor. They must match the
// fields written in Build, as offsets and counts are computed from them.
constexpr uint32_t kHeaderBytes = 96, kFileBytes = 72, kProcBytes = 52;
constexpr uint32_t kAuxBigEndian = 1u << 24;  // in a file descriptor's flags: its auxiliary entries are big-endian

// A symbol before its last three fields are packed into one word. What index means depends on st:
// another symbol, an auxiliary entry or nothing.
struct Local {
  uint32_t iss, value;
  uint8_t st, sc;
  uint32_t index;
};

// What one source file adds to each table. Nothing here needs to know how much the files before it
// wrote.
struct FileParts {
  std::vector<Local> symbols;
  std::vector<uint32_t> aux;
  ByteWriter strings{true};
  Bytes lines;
  struct Proc {
    uint32_t address, symbol, lowLine, highLine, lineOffset;
  };
  std::vector<Proc> procs;
  struct External {
    std::string name;
    uint32_t value;
    uint8_t st, sc;
    uint32_t index;
  };
  // Symbols for the program-wide table; their names go to a separate string table.
  std::vector<External> externals;
  uint32_t address = 0;
  uint32_t nameOffset = 0;
};

class EcoffWriter {
 public:
  EcoffWriter(const Program& p, const EcoffOptions& o) : p_(p), o_(o), tags_(p.types.size(), 0) {}
  Bytes Build();

 private:
  // Packs 6 bits of st, 5 of sc and a 20-bit index, laid out from the low end in little-endian
  // files and from the high end in big-endian ones. With st 6, sc 1 and index 5 the word is 0x5046
  // or 0x18200005. The index isn't masked, so it must fit its 20 bits.
  uint32_t SymbolWord(uint8_t st, uint8_t sc, uint32_t index) const {
    return p_.little ? st | sc << 6 | index << 12 : uint32_t(st) << 26 | uint32_t(sc) << 21 | index;
  }
  // Twelve bits of file and twenty of index: file 1, index 5 is 0x5001 little-endian and
  // 0x00100005 big-endian.
  uint32_t Relative(uint32_t file, uint32_t index) const { return p_.little ? file | index << 12 : file << 20 | index; }
  uint32_t String(FileParts& f, const std::string& s) {
    uint32_t at = uint32_t(f.strings.Size());
    f.strings.Str(s);
    return at;
  }
  // The returned index counts within the file. Callers often pass 0 as index and set the real one
  // later, when the type or the end symbol has been added.
  uint32_t Add(FileParts& f, const std::string& name, uint32_t value, uint8_t st, uint8_t sc, uint32_t index) {
    f.symbols.push_back({String(f, name), value, st, sc, index});
    return uint32_t(f.symbols.size() - 1);
  }
  uint32_t TypeInfo(FileParts& f, TypeId type, uint8_t bitWidth = 0);
  void AddTypes(FileParts& f);
  void AddVariable(FileParts& f, const Variable& v, uint8_t st);
  void AddBlock(FileParts& f, const Block& b, uint32_t procAddress);
  void AddFunction(FileParts& f, const Function& fn);
  Bytes PackLines(const Function& fn) const;

  const Program& p_;
  EcoffOptions o_;
  std::vector<uint32_t> tags_;  // symbol index of each described type in file 0
  struct Fixup {
    size_t file, at;
    TypeId type;
  };
  std::vector<Fixup> fixups_;  // auxiliary words that name a described type
  size_t file_ = 0;            // the file being written
  unsigned blocks_ = 0;        // block symbols named so far
};

// The type information word, then its bit width, relative index and array
// entries; qualifiers go from the one next to the basic type outwards.
uint32_t EcoffWriter::TypeInfo(FileParts& f, TypeId type, uint8_t bitWidth) {
  // Plain void takes no auxiliary entry; the symbol gets the nil index instead.
  if (type == kVoid && bitWidth == 0) return kIndexNil;
  std::vector<const Type*> derived;  // outermost first
  TypeId t = type;
  while (t != kVoid &&
         (p_.At(t).kind == Type::Pointer || p_.At(t).kind == Type::Array || p_.At(t).kind == Type::Function)) {
    // Stops at the first type that is not a pointer, array or function, so a typedef is kept by
    // name and not looked through.
    derived.push_back(&p_.At(t));
    t = p_.At(t).target;
  }
  uint8_t bt = kBtNil;
  bool reference = false;
  if (t != kVoid) {
    const Type& x = p_.At(t);
    switch (x.kind) {
      case Type::Basic: {
        static constexpr uint8_t kCodes[] = {kBtChar, kBtUChar, kBtShort, kBtUShort, kBtInt,
                                             kBtUInt, kBtLong,  kBtULong, kBtFloat,  kBtDouble};
        bt = kCodes[int(x.base)];
        break;
      }
      case Type::Struct:
        bt = kBtStruct;
        reference = true;
        break;
      case Type::Union:
        bt = kBtUnion;
        reference = true;
        break;
      case Type::Enum:
        bt = kBtEnum;
        reference = true;
        break;
      default:
        bt = kBtTypedef;
        reference = true;
        break;
    }
  }
  // The list is read backwards to start next to the basic type: for an array of pointers to char,
  // tq[0] is the pointer and tq[1] the array. Six qualifiers fit; of a longer chain the outermost
  // are left out.
  uint8_t tq[6] = {};
  size_t levels = std::min<size_t>(derived.size(), 6);
  for (size_t n = 0; n < levels; ++n) {
    const Type* d = derived[derived.size() - 1 - n];
    tq[n] = d->kind == Type::Pointer ? kTqPointer : d->kind == Type::Function ? kTqProcedure : kTqArray;
  }
  // The same fields sit at different bits in each byte order. In both, the fifth and sixth
  // qualifiers are placed between the basic type and the first four.
  uint32_t word;
  if (p_.little)
    word = uint32_t(bt) << 2 | (bitWidth ? 1 : 0) | uint32_t(tq[0]) << 16 | uint32_t(tq[1]) << 20 |
           uint32_t(tq[2]) << 24 | uint32_t(tq[3]) << 28 | uint32_t(tq[4]) << 8 | uint32_t(tq[5]) << 12;
  else
    word = uint32_t(bt) << 24 | (bitWidth ? 1u << 31 : 0) | uint32_t(tq[0]) << 12 | uint32_t(tq[1]) << 8 |
           uint32_t(tq[2]) << 4 | tq[3] | uint32_t(tq[4]) << 20 | uint32_t(tq[5]) << 16;
  uint32_t index = uint32_t(f.aux.size());
  f.aux.push_back(word);
  // A reader takes the following words in order, so the width must precede the reference, and the
  // reference the array bounds.
  if (bitWidth) f.aux.push_back(bitWidth);
  if (reference) {
    // The target's symbol index may not exist yet, as with a structure that points to itself, so
    // the place of the word is kept and patched in Build.
    fixups_.push_back({file_, f.aux.size(), t});
    f.aux.push_back(0);
  }
  // Arrays are described from the innermost outwards, matching the qualifiers. With 4-byte
  // integers, int[2][3] gives upper bound 2 and stride 32 bits, then upper bound 1 and stride 96.
  for (size_t n = 0; n < levels; ++n) {
    const Type* d = derived[derived.size() - 1 - n];
    if (d->kind != Type::Array) continue;
    f.aux.push_back(Relative(kFileEscape, 0));  // the index type, its file in the next entry
    f.aux.push_back(0);
    f.aux.push_back(0);
    f.aux.push_back(d->count - 1);
    f.aux.push_back(p_.SizeOf(d->target) * 8);
  }
  return index;
}

// Runs for file 0 only, so the indexes in tags_ are all indexes into that file's symbols.
void EcoffWriter::AddTypes(FileParts& f) {
  for (size_t i = 0; i < p_.types.size(); ++i) {
    const Type& t = p_.types[i];
    if (t.kind == Type::Typedef) {
      tags_[i] = Add(f, t.name, 0, kTypedef, kScInfo, 0);
      // TypeInfo adds auxiliary words but no symbols, so the last symbol is still the typedef.
      f.symbols.back().index = TypeInfo(f, t.target);
      continue;
    }
    // Basic types, pointers, arrays and functions need no symbol; TypeInfo spells them out
    // wherever they are used.
    if (t.kind != Type::Struct && t.kind != Type::Union && t.kind != Type::Enum) continue;
    uint8_t st = t.kind == Type::Struct ? kBlock : t.kind == Type::Union ? kUnion : kEnum;
    uint32_t start = Add(f, t.name, t.size, st, kScInfo, 0);
    tags_[i] = start;
    for (const Enumerator& e : t.enumerators) Add(f, e.name, uint32_t(e.value), kMember, kScInfo, kIndexNil);
    for (const Member& m : t.members) {
      if (m.width) {
        // Member values are in bits, and big-endian files count bit fields from the top of the
        // word. A field 3 bits wide at position 5 of offset 4 is at 32 + 5 = 37 little-endian and
        // 32 + 24 = 56 big-endian.
        uint32_t bit = p_.little ? m.position : 32 - m.position - m.width;
        uint32_t at = Add(f, m.name, m.offset * 8 + bit, kMember, kScBits, 0);
        f.symbols[at].index = TypeInfo(f, m.type, m.width);
      } else {
        uint32_t at = Add(f, m.name, m.offset * 8, kMember, kScInfo, 0);
        f.symbols[at].index = TypeInfo(f, m.type);
      }
    }
    uint32_t end = Add(f, "", 0, kEnd, kScInfo, start);
    // Start and end refer to each other: the start names the symbol after the end, which lets a
    // reader skip the members, and the end names the start.
    f.symbols[start].index = end + 1;
  }
}

void EcoffWriter::AddVariable(FileParts& f, const Variable& v, uint8_t st) {
  uint8_t sc = v.place == Place::Static ? kScData : v.place == Place::Register ? kScRegister : kScAbsolute;
  // A local with a fixed address is marked static, since its value is an address and not a
  // register or a frame offset.
  if (v.place == Place::Static && st == kLocal) st = kStatic;
  uint32_t at = Add(f, v.name, uint32_t(v.value), st, sc, 0);
  f.symbols[at].index = TypeInfo(f, v.type);
}

// Block symbols hold distances from the procedure's start, not addresses: a block from 0x1010 to
// 0x1020 in a procedure at 0x1000 gets 0x10 and 0x20. The caller writes the symbols around the
// outermost block.
void EcoffWriter::AddBlock(FileParts& f, const Block& b, uint32_t procAddress) {
  for (const Variable& v : b.variables) AddVariable(f, v, kLocal);
  for (const Block& inner : b.blocks) {
    uint32_t start = Add(f, "$Lb" + std::to_string(++blocks_), inner.low - procAddress, kBlock, kScText, 0);
    AddBlock(f, inner, procAddress);
    uint32_t end = Add(f, "", inner.high - procAddress, kEnd, kScText, start);
    f.symbols[start].index = end + 1;
  }
}

// One entry per run of instructions of one line: the line's change in the
// high four bits (or -8 and two more bytes), the run's length - 1 in the low.
Bytes EcoffWriter::PackLines(const Function& fn) const {
  Bytes out;
  // Changes are counted from the function's first line, so the first entry normally has a change
  // of 0.
  int32_t previous = int32_t(fn.lines.front().first);
  // The last entry at or below the address wins, which relies on the lines being sorted by
  // address.
  auto lineAt = [&fn](uint32_t address) {
    uint32_t line = fn.lines.front().first;
    for (const auto& [l, a] : fn.lines)
      if (a <= address) line = l;
    return line;
  };
  for (uint32_t address = fn.low; address < fn.high;) {
    uint32_t line = lineAt(address);
    uint32_t count = 0;
    // Four bits hold the count less one, so 16 is the limit. A run of 20 instructions becomes 16
    // and then 4 with no change of line.
    while (address < fn.high && lineAt(address) == line && count < 16) {
      address += 4;
      ++count;
    }
    int32_t delta = int32_t(line) - previous;
    previous = int32_t(line);
    if (delta >= -7 && delta <= 7) {
      out.push_back(uint8_t((delta & 15) << 4 | (count - 1)));
    } else {
      out.push_back(uint8_t(0x80 | (count - 1)));
      // High byte first in both byte orders. A change of 300 over two instructions is 0x81, 0x01,
      // 0x2C.
      out.push_back(uint8_t(uint16_t(delta) >> 8));
      out.push_back(uint8_t(delta));
    }
  }
  return out;
}

void EcoffWriter::AddFunction(FileParts& f, const Function& fn) {
  // The procedure symbol refers to two things through this index: the word reserved here for the
  // end of its symbols, and the result type that must directly follow it.
  uint32_t aux = uint32_t(f.aux.size());
  f.aux.push_back(0);  // the symbol after the procedure's end
  if (fn.result == kVoid)
    f.aux.push_back(0);  // no type
  else
    TypeInfo(f, fn.result);
  uint32_t start = Add(f, fn.name, fn.low, fn.global ? kProcedure : kStaticProcedure, kScText, aux);
  for (const Variable& v : fn.parameters) AddVariable(f, v, kParameter);
  AddBlock(f, fn.body, fn.low);
  uint32_t end = Add(f, "", fn.high - fn.low, kEnd, kScText, start);
  // Filled in last, when the parameters, blocks and end symbol are all in place.
  f.aux[aux] = end + 1;
  uint32_t lineOffset = uint32_t(f.lines.size());
  // A function without lines keeps its symbols but gets no procedure descriptor.
  if (!fn.lines.empty()) {
    Bytes packed = PackLines(fn);
    f.lines.insert(f.lines.end(), packed.begin(), packed.end());
    f.procs.push_back({fn.low, start, fn.lines.front().first, fn.lines.back().first, lineOffset});
  }
  // The index of an external procedure is its symbol in the file, while that of a global variable
  // is its type's auxiliary entry. Static functions are not listed.
  if (fn.global) f.externals.push_back({fn.name, fn.low, kProcedure, kScText, start});
}

Bytes EcoffWriter::Build() {
  std::vector<FileParts> files(p_.files.size());
  for (size_t i = 0; i < p_.files.size(); ++i) {
    const SourceFile& src = p_.files[i];
    FileParts& f = files[i];
    file_ = i;
    // Takes up offset 0, so the names added later all have offsets above it.
    f.strings.U8(0);
    f.address = src.Low();
    uint32_t fileSymbol = Add(f, src.name, 0, kFile, kScText, 0);
    f.nameOffset = f.symbols[fileSymbol].iss;
    // Comes before the variables and functions, though references would work in any order thanks
    // to the fixups.
    if (i == 0) AddTypes(f);
    for (const Variable& v : src.statics) AddVariable(f, v, kStatic);
    for (const Variable& v : src.globals) {
      uint32_t at = Add(f, v.name, uint32_t(v.value), kGlobal, kScData, 0);
      f.symbols[at].index = TypeInfo(f, v.type);
      // A global variable appears twice, in the file's symbols and among the externals, and both
      // share one type entry.
      f.externals.push_back({v.name, uint32_t(v.value), kGlobal, kScData, f.symbols[at].index});
    }
    for (const Function& fn : src.functions) AddFunction(f, fn);
    uint32_t end = Add(f, "", 0, kEnd, kScText, fileSymbol);
    f.symbols[fileSymbol].index = end + 1;
  }
  // Must run after all files are collected and before the auxiliary words are written out. The
  // file number is 0 because the types are all there.
  for (const Fixup& x : fixups_) files[x.file].aux[x.at] = Relative(0, tags_[size_t(x.type)]);

  // Layout: headers, section contents, then the symbolic information.
  uint32_t offset = 20 + 56 + 40 * uint32_t(p_.sections.size());
  std::vector<uint32_t> contentAt;
  for (const Section& s : p_.sections) {
    // A section without contents has no place in the file and gets offset 0.
    contentAt.push_back(s.contents.empty() ? 0 : offset);
    offset += uint32_t(s.contents.size());
  }
  // Rounded up to four bytes; the gap is filled before the symbolic header is written.
  uint32_t header = (offset + 3) & ~3u;
  ByteWriter lines(p_.little), procs(p_.little), symbols(p_.little), aux(p_.little), strings(p_.little),
      externalStrings(p_.little), fds(p_.little), externals(p_.little);
  uint32_t symbolBase = 0, auxBase = 0, procBase = 0;
  std::vector<uint32_t> externalIndex;
  for (size_t i = 0; i < files.size(); ++i) {
    FileParts& f = files[i];
    uint32_t lineOffset = uint32_t(lines.Size()), stringBase = uint32_t(strings.Size());
    lines.Raw(f.lines);
    // Each procedure's symbol and line offset stay relative to its file. Its address is relative
    // too, unless the options ask for absolute ones.
    for (const auto& pr : f.procs)
      procs.U32(o_.absoluteProcedures ? pr.address : pr.address - f.address)
          .U32(pr.symbol)
          .Zeros(7 * 4)  // line index, masks, offsets, optimisation entry: unused by the reader
          .U16(30)
          .U16(31)
          .U32(pr.lowLine)
          .U32(pr.highLine)
          .U32(pr.lineOffset);
    for (const Local& s : f.symbols) symbols.U32(s.iss).U32(s.value).U32(SymbolWord(s.st, s.sc, s.index));
    for (uint32_t w : f.aux) aux.U32(w);
    strings.Raw(f.strings.bytes);
    // The bases written here turn the file's own indexes into places in the joined tables, so they
    // may only be advanced after this descriptor.
    fds.U32(f.address)
        .U32(f.nameOffset)
        .U32(stringBase)
        .U32(uint32_t(f.strings.Size()))
        .U32(symbolBase)
        .U32(uint32_t(f.symbols.size()))
        .Zeros(4 * 4)  // line index base and count, optimisation entries: unused by the reader
        .U16(procBase)
        .U16(uint32_t(f.procs.size()))
        .U32(auxBase)
        .U32(uint32_t(f.aux.size()))
        .U32(0)
        .U32(0)
        .U32(p_.little ? 0 : kAuxBigEndian)
        .U32(lineOffset)
        .U32(uint32_t(f.lines.size()));
    for (const auto& e : f.externals) {
      externals.U16(0)
          .U16(uint32_t(i))
          .U32(uint32_t(externalStrings.Size()))
          .U32(e.value)
          .U32(SymbolWord(e.st, e.sc, e.index));
      externalStrings.Str(e.name);
    }
    symbolBase += uint32_t(f.symbols.size());
    auxBase += uint32_t(f.aux.size());
    procBase += uint32_t(f.procs.size());
  }
  // Symbols known only by name and address belong to no file, hence the all-ones file number and
  // the nil index.
  for (const auto& [name, value] : p_.plainSymbols) {
    externals.U16(0)
        .U16(0xFFFF)
        .U32(uint32_t(externalStrings.Size()))
        .U32(value)
        .U32(SymbolWord(kGlobal, kScText, kIndexNil));
    externalStrings.Str(name);
  }
  uint32_t at = header + kHeaderBytes;
  // Gives each table its file offset and moves on by its size rounded up to four. An empty table
  // gets 0. The calls below fix the order of the tables.
  auto place = [&at](const ByteWriter& w) {
    uint32_t here = w.Size() ? at : 0;
    at += uint32_t((w.Size() + 3) & ~size_t(3));
    return here;
  };
  uint32_t linesAt = place(lines), procsAt = place(procs), symbolsAt = place(symbols), auxAt = place(aux),
           stringsAt = place(strings), externalStringsAt = place(externalStrings), fdsAt = place(fds),
           externalsAt = place(externals);

  ByteWriter out(p_.little);
  out.U16(p_.little ? 0x0162 : 0x0160)
      .U16(uint32_t(p_.sections.size()))
      .U32(0)
      .U32(header)
      .U32(kHeaderBytes)
      .U16(56)
      .U16(0x0207);
  uint32_t text = 0, data = 0, bss = 0;
  // Sums sizes by kind: .text by its name, then sections without contents as bss, and the rest as
  // data.
  for (const Section& s : p_.sections) (s.name == ".text" ? text : s.contents.empty() ? bss : data) += s.size;
  out.U16(0x0107)
      .U16(0x030b)
      .U32(text)
      .U32(data)
      .U32(bss)
      .U32(p_.sections.front().address)
      .U32(p_.sections.front().address)
      .U32(p_.sections.size() > 1 ? p_.sections[1].address : 0)
      .Zeros(7 * 4);  // bss start, register masks, gp value
  for (size_t i = 0; i < p_.sections.size(); ++i) {
    const Section& s = p_.sections[i];
    // Names are cut or zero-padded to eight bytes; one of exactly eight has no terminating zero.
    Bytes name(8, 0);
    std::copy(s.name.begin(), s.name.begin() + std::min<size_t>(8, s.name.size()), name.begin());
    uint32_t flags = s.name == ".text" ? 0x20 : s.contents.empty() ? 0x80 : 0x40;
    out.Raw(name).U32(s.address).U32(s.address).U32(s.size).U32(contentAt[i]).U32(0).U32(0).U16(0).U16(0).U32(flags);
  }
  // Back to back and in section order, as contentAt assumed.
  for (const Section& s : p_.sections) out.Raw(s.contents);
  while (out.Size() < header) out.U8(0);
  uint32_t lineCount = 0;  // one line number per instruction
  for (const SourceFile& src : p_.files)
    for (const Function& fn : src.functions) lineCount += (fn.high - fn.low) / 4;
  // Most tables are given as a count and an offset. Lines and strings are counted in bytes, the
  // others in records, which is why sizes are divided by 12 for symbols and 16 for externals.
  // Tables that are not written get a zero pair.
  out.U16(0x7009)
      .U16(0x030b)
      .U32(lineCount)
      .U32(uint32_t(lines.Size()))
      .U32(linesAt)
      .U32(0)
      .U32(0)
      .U32(uint32_t(procs.Size() / kProcBytes))
      .U32(procsAt)
      .U32(uint32_t(symbols.Size() / 12))
      .U32(symbolsAt)
      .U32(0)
      .U32(0)
      .U32(uint32_t(aux.Size() / 4))
      .U32(auxAt)
      .U32(uint32_t(strings.Size()))
      .U32(stringsAt)
      .U32(uint32_t(externalStrings.Size()))
      .U32(externalStringsAt)
      .U32(uint32_t(fds.Size() / kFileBytes))
      .U32(fdsAt)
      .U32(0)
      .U32(0)
      .U32(uint32_t(externals.Size() / 16))
      .U32(externalsAt);
  // The same order and padding as the calls to place; a change to one without the other would make
  // the header's offsets wrong.
  for (const ByteWriter* w : {&lines, &procs, &symbols, &aux, &strings, &externalStrings, &fds, &externals}) {
    out.Raw(w->bytes);
    while (out.Size() % 4) out.U8(0);
  }
  return out.bytes;
}

}  // namespace

Bytes WriteEcoff(const Program& program, const EcoffOptions& options) {
  EcoffWriter writer(program, options);
  return writer.Build();
}

}  // namespace melotax::testing::formats
