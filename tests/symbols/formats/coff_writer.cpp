/*
 * Turns a Program description into the bytes of a COFF file. Build first walks the source files
 * and collects symbol entries in memory, while references to symbols that come later are noted as
 * fixups. Once the entries are complete, it fills in the fixups, works out the file offsets and
 * patches each function's line pointer. Only then are the symbols turned into bytes, so a patch
 * made after that point would be lost. The pieces are joined at the end in the same order in which
 * their offsets were computed.
 */
#include "tests/symbols/formats/coff_writer.h"

#include <algorithm>
#include <array>
#include <memory>

#include "symbols/readers/coff_codes.h"
#include "tests/symbols/elf_writer.h"

namespace melotax::testing::formats {

namespace {

using namespace coff;

using Aux = std::array<uint8_t, 18>;

// A symbol takes one table slot plus one for each auxiliary entry, so its position in entries_ is
// not its symbol index. Section 1 is used for code, 2 for data and 0 for registers and frame
// variables.
struct Entry {
  std::string name;
  uint32_t value = 0;
  int16_t section = 0;
  uint16_t type = 0;
  uint8_t storageClass = 0;
  std::vector<Aux> aux;
};

// Good for one Build call: the entries, fixups and lines pile up in the members and are not
// cleared.
class CoffWriter {
 public:
  // The tags_ vector gets its full size here and must not be resized later, because fixups hold
  // pointers to its elements.
  CoffWriter(const Program& p, const CoffOptions& o) : p_(p), o_(o), tags_(p.types.size(), 0) {}
  Bytes Build();

 private:
  // When aux is false the bytes mean nothing to most callers, which then add no auxiliary entry.
  // AddFunction uses the bytes either way.
  struct TypeCode {
    uint16_t word = 0;
    bool aux = false;
    Aux bytes{};
  };
  // A fixup: a u32 in an auxiliary entry that names a symbol index.
  struct Fixup {
    size_t entry, aux, at;
    // Read only when Build applies the fixups, so the number behind it may be filled in after the
    // fixup is recorded.
    const uint32_t* index;
  };

  // Stores the low 16 bits in the target's byte order and drops higher ones: 0x1234 becomes 34 12
  // when little-endian and 12 34 when big-endian.
  void Put16(Aux& a, size_t at, uint32_t v) const {
    for (int i = 0; i < 2; ++i) a[at + i] = uint8_t(v >> (p_.little ? 8 * i : 8 * (1 - i)));
  }
  void Put32(Aux& a, size_t at, uint32_t v) const {
    for (int i = 0; i < 4; ++i) a[at + i] = uint8_t(v >> (p_.little ? 8 * i : 8 * (3 - i)));
  }
  // Returns the symbol index of the entry itself. If an entry with one auxiliary entry gets index
  // 10, the next one gets 12.
  uint32_t Add(Entry e) {
    uint32_t index = count_;
    count_ += 1 + uint32_t(e.aux.size());
    entries_.push_back(std::move(e));
    return index;
  }
  // For a struct, union or enum this also records a fixup against the next free position in
  // entries_. The caller must therefore add the encoded symbol next, with an auxiliary entry,
  // before adding anything else.
  TypeCode Encode(TypeId type, bool function = false);
  void AddTypes();
  void AddVariable(const Variable& v, uint8_t frameClass);
  void AddBlock(const Block& b, const Function& f, bool outermost);
  void AddFunction(const Function& f);
  uint16_t BasicCode(Base b) const;

  const Program& p_;
  CoffOptions o_;
  std::vector<Entry> entries_;
  uint32_t count_ = 0;
  std::vector<uint32_t> tags_;  // symbol index of each type's tag
  std::vector<Fixup> fixups_;
  // Held by unique_ptr so that each number keeps its address while this vector grows; fixups point
  // at them until the end of Build.
  std::vector<std::unique_ptr<uint32_t>> marks_;  // symbol indexes known later
  struct FunctionLines {
    uint32_t symbol;
    const Function* function;
    size_t entry;  // its symbol entry, whose auxiliary entry points at its lines
  };
  std::vector<FunctionLines> lines_;
};

uint16_t CoffWriter::BasicCode(Base b) const {
  // Indexed by the numeric value of Base, so the order here must match the order of its
  // enumerators.
  static constexpr uint16_t kCodes[] = {kTypeChar, kTypeUChar, kTypeShort, kTypeUShort, kTypeInt,
                                        kTypeUInt, kTypeLong,  kTypeULong, kTypeFloat,  kTypeDouble};
  return kCodes[int(b)];
}

// The base type in the low four bits and the derived types from the
// outermost (bits 4-5) inwards; typedefs stand for their types.
CoffWriter::TypeCode CoffWriter::Encode(TypeId type, bool function) {
  TypeCode c;
  std::vector<uint16_t> derived;
  std::vector<uint32_t> dims;
  // The given type is the function's result, so the function itself goes first, as the outermost
  // derivation.
  if (function) derived.push_back(kDerivedFunction);
  uint32_t arraySize = 0;
  TypeId t = p_.Resolve(type);
  while (t != kVoid) {
    const Type& x = p_.At(t);
    if (x.kind == Type::Pointer)
      derived.push_back(kDerivedPointer);
    else if (x.kind == Type::Function)
      derived.push_back(kDerivedFunction);
    else if (x.kind == Type::Array) {
      // Only an array at the outermost level sets the size. For a pointer to an array it stays 0.
      if (dims.empty() && derived.empty()) arraySize = p_.SizeOf(t);
      derived.push_back(kDerivedArray);
      dims.push_back(x.count);
    } else
      break;
    t = p_.Resolve(x.target);
  }
  uint16_t base = kTypeVoid;
  if (t != kVoid) {
    const Type& x = p_.At(t);
    if (x.kind == Type::Basic)
      base = BasicCode(x.base);
    else {
      base = x.kind == Type::Struct ? kTypeStruct : x.kind == Type::Union ? kTypeUnion : kTypeEnum;
      c.aux = true;
      // The tag may not have been added yet, as when a struct holds a pointer to itself, so its
      // index is looked up later.
      fixups_.push_back({entries_.size(), 0, 0, &tags_[size_t(t)]});
      if (!arraySize) Put16(c.bytes, 6, x.size);
    }
  }
  c.word = base;
  // Each derivation takes two bits above the four of the base type, so six fill the 16-bit word
  // and deeper ones are dropped. For int *a[3], array goes to bits 4-5 and pointer to bits 6-7.
  for (size_t k = 0; k < derived.size() && k < 6; ++k) c.word |= derived[k] << (4 + 2 * k);
  if (!dims.empty()) {
    c.aux = true;
    Put16(c.bytes, 6, arraySize);
    for (size_t i = 0; i < dims.size() && i < 4; ++i) Put16(c.bytes, 8 + 2 * i, dims[i]);
  }
  return c;
}

// Every tag's members lie between the tag and its end; typedefs follow.
void CoffWriter::AddTypes() {
  for (size_t i = 0; i < p_.types.size(); ++i) {
    const Type& t = p_.types[i];
    if (t.kind != Type::Struct && t.kind != Type::Union && t.kind != Type::Enum) continue;
    uint8_t tagClass = t.kind == Type::Struct ? kStructTag : t.kind == Type::Union ? kUnionTag : kEnumTag;
    uint16_t tagType = t.kind == Type::Struct ? kTypeStruct : t.kind == Type::Union ? kTypeUnion : kTypeEnum;
    Aux tagAux{};
    Put16(tagAux, 6, t.size);
    // Will hold the index just past this type's members. The .eos symbol takes two slots, itself
    // and one auxiliary entry, hence its index + 2.
    auto end = std::make_unique<uint32_t>(0);
    fixups_.push_back({entries_.size(), 0, 12, end.get()});
    tags_[i] = Add({t.name, 0, kSectionDebug, tagType, tagClass, {tagAux}});
    if (t.kind == Type::Enum) {
      for (const Enumerator& e : t.enumerators)
        Add({e.name, uint32_t(e.value), kSectionDebug, kTypeEnumMember, kMemberOfEnum, {}});
    }
    for (const Member& m : t.members) {
      if (m.width != 0) {
        Aux a{};
        Put16(a, 6, m.width);
        // Big-endian bit numbers count from the top of the 32-bit unit: a field of width 3 at
        // position 0 starts at bit 32 - 0 - 3 = 29.
        uint32_t bit = p_.little ? m.position : 32 - m.position - m.width;
        Add({m.name, m.offset * 8 + bit, kSectionDebug, Encode(m.type).word, kBitField, {a}});
        continue;
      }
      TypeCode c = Encode(m.type);
      Entry e{m.name, m.offset, kSectionDebug, c.word, t.kind == Type::Union ? kMemberOfUnion : kMemberOfStruct, {}};
      if (c.aux) e.aux.push_back(c.bytes);
      Add(std::move(e));
    }
    Aux eosAux{};
    Put16(eosAux, 6, t.size);
    // Points the end marker back to its tag, while the tag points forward past the marker.
    fixups_.push_back({entries_.size(), 0, 0, &tags_[i]});
    *end = Add({".eos", t.size, kSectionDebug, 0, kEndOfStruct, {eosAux}}) + 2;
    marks_.push_back(std::move(end));
  }
  for (size_t i = 0; i < p_.types.size(); ++i) {
    const Type& t = p_.types[i];
    if (t.kind != Type::Typedef) continue;
    TypeCode c = Encode(t.target);
    Entry e{t.name, 0, kSectionDebug, c.word, kTypedef, {}};
    if (c.aux) e.aux.push_back(c.bytes);
    Add(std::move(e));
  }
}

// The frameClass applies only to variables on the stack, which makes them locals or arguments;
// static and register variables get their own class. A negative frame offset is stored as its
// two's complement pattern.
void CoffWriter::AddVariable(const Variable& v, uint8_t frameClass) {
  TypeCode c = Encode(v.type);
  uint8_t sc = v.place == Place::Static     ? uint8_t(kStatic)
               : v.place == Place::Register ? uint8_t(kRegister)
                                            : frameClass;
  Entry e{v.name, uint32_t(v.value), int16_t(v.place == Place::Static ? 2 : 0), c.word, sc, {}};
  if (c.aux) e.aux.push_back(c.bytes);
  Add(std::move(e));
}

// The outermost block gets no .bb and .eb pair, since the function's .bf and .ef already enclose
// it. Nested blocks recurse, so their symbols lie between the markers of the block around them.
void CoffWriter::AddBlock(const Block& b, const Function& f, bool outermost) {
  if (!outermost) {
    Aux a{};
    Put16(a, 4, f.line);
    auto end = std::make_unique<uint32_t>(0);
    fixups_.push_back({entries_.size(), 0, 12, end.get()});
    Add({".bb", b.low, 1, 0, kBlock, {a}});
    for (const Variable& v : b.variables) AddVariable(v, kAuto);
    for (const Block& inner : b.blocks) AddBlock(inner, f, false);
    *end = Add({".eb", b.high - 1, 1, 0, kBlock, {Aux{}}}) + 2;
    marks_.push_back(std::move(end));
    return;
  }
  for (const Variable& v : b.variables) AddVariable(v, kAuto);
  for (const Block& inner : b.blocks) AddBlock(inner, f, false);
}

void CoffWriter::AddFunction(const Function& f) {
  TypeCode c = Encode(f.result, true);
  // A function needs an auxiliary entry whatever its result type. The size written at offset 4
  // covers the bytes where Encode puts a result type's size, while the tag index at offset 0
  // stays.
  Aux fa = c.bytes;
  Put32(fa, 4, f.high - f.low);
  auto end = std::make_unique<uint32_t>(0);
  fixups_.push_back({entries_.size(), 0, 12, end.get()});
  // Noted before Add, so that it is this function's position; Build uses it to patch the line
  // pointer.
  size_t entry = entries_.size();
  uint32_t symbol = Add({f.name, f.low, 1, c.word, f.global ? kExternal : kStatic, {fa}});
  lines_.push_back({symbol, &f, entry});
  Aux bf{};
  Put16(bf, 4, f.line);
  // The .bf symbol shares the function's end mark, so both name the index just past .ef and its
  // auxiliary entry.
  fixups_.push_back({entries_.size(), 0, 12, end.get()});
  Add({".bf", f.low, 1, 0, kFunction, {bf}});
  for (const Variable& v : f.parameters) AddVariable(v, kArgument);
  AddBlock(f.body, f, true);
  Aux ef{};
  Put16(ef, 4, f.lines.empty() ? f.line : f.lines.back().first);
  *end = Add({".ef", f.high - 1, 1, 0, kFunction, {ef}}) + 2;
  marks_.push_back(std::move(end));
}

Bytes CoffWriter::Build() {
  std::vector<uint32_t> fileEntries;
  for (size_t i = 0; i < p_.files.size(); ++i) {
    const SourceFile& f = p_.files[i];
    fileEntries.push_back(uint32_t(entries_.size()));
    Aux name{};
    for (size_t k = 0; k < f.name.size() && k < 14; ++k) name[k] = uint8_t(f.name[k]);
    Add({".file", 0, kSectionDebug, 0, kFile, {name}});
    // Types are written once, under the first file, even when the program has several.
    if (i == 0) AddTypes();
    for (const Variable& v : f.statics) AddVariable(v, kAuto);
    for (const Function& fn : f.functions) AddFunction(fn);
    // Globals don't go through AddVariable, which would give them the static class instead of the
    // external one.
    for (const Variable& v : f.globals) {
      TypeCode c = Encode(v.type);
      Entry e{v.name, uint32_t(v.value), 2, c.word, kExternal, {}};
      if (c.aux) e.aux.push_back(c.bytes);
      Add(std::move(e));
    }
  }
  for (const auto& [name, value] : p_.plainSymbols) Add({name, value, 1, 0, kExternal, {}});
  // Each file symbol names the next one.
  uint32_t index = 0;
  // Maps positions in entries_ to symbol indexes, which the .file chain needs; the last .file gets
  // 0.
  std::vector<uint32_t> indexOf;
  for (const Entry& e : entries_) {
    indexOf.push_back(index);
    index += 1 + uint32_t(e.aux.size());
  }
  for (size_t i = 0; i < fileEntries.size(); ++i)
    entries_[fileEntries[i]].value = i + 1 < fileEntries.size() ? indexOf[fileEntries[i + 1]] : 0;
  // Must come after the last Add, when the marks and tags hold their final indexes.
  for (const Fixup& f : fixups_) Put32(entries_[f.entry].aux[f.aux], f.at, *f.index);

  // Layout: headers, section contents, the line numbers of .text, symbols, strings.
  uint32_t optional = o_.optionalHeader ? 28 : 0;
  uint32_t offset = 20 + optional + 40 * uint32_t(p_.sections.size());
  std::vector<uint32_t> contentAt;
  for (const Section& s : p_.sections) {
    // A section without contents takes no room in the file and gets offset 0.
    contentAt.push_back(s.contents.empty() ? 0 : offset);
    offset += uint32_t(s.contents.size());
  }
  uint32_t linesAt = offset;
  ByteWriter lines(p_.little);
  for (const FunctionLines& fl : lines_) {
    Put32(entries_[fl.entry].aux[0], 8, linesAt + uint32_t(lines.Size()));
    lines.U32(fl.symbol).U16(0);
    for (const auto& [line, address] : fl.function->lines) lines.U32(address).U16(line - fl.function->line + 1);
  }
  uint32_t symbolsAt = linesAt + uint32_t(lines.Size());

  ByteWriter strings(p_.little);
  // Reserves the table's length word, which is patched below and counts itself, so the first long
  // name lies at offset 4.
  strings.U32(0);
  ByteWriter symbols(p_.little);
  for (const Entry& e : entries_) {
    // Short names are stored in place and padded with zeros; one of exactly eight characters has
    // no terminator. Longer ones become a zero word and an offset into the string table.
    if (e.name.size() <= 8) {
      Bytes name(8, 0);
      std::copy(e.name.begin(), e.name.end(), name.begin());
      symbols.Raw(name);
    } else {
      symbols.U32(0).U32(uint32_t(strings.Size()));
      strings.Str(e.name);
    }
    symbols.U32(e.value).U16(uint16_t(e.section)).U16(e.type).U8(e.storageClass).U8(uint8_t(e.aux.size()));
    for (const Aux& a : e.aux) symbols.Raw(Bytes(a.begin(), a.end()));
  }
  strings.PatchU32(0, uint32_t(strings.Size()));

  ByteWriter out(p_.little);
  uint16_t magic = o_.magic ? o_.magic : p_.little ? 0x0162 : 0x0160;
  out.U16(magic).U16(uint32_t(p_.sections.size())).U32(0).U32(symbolsAt).U32(count_).U16(optional).U16(0x0103);
  if (o_.optionalHeader) {
    uint32_t text = 0, data = 0, bss = 0;
    // Picks one of three totals to add to: .text, sections without contents, and the rest.
    for (const Section& s : p_.sections) (s.name == ".text" ? text : s.contents.empty() ? bss : data) += s.size;
    // Takes the first section's address as both entry point and text start, so the program needs
    // at least one section when this header is requested. The fields add up to the 28 bytes
    // allowed for above.
    out.U16(0x0107)
        .U16(0)
        .U32(text)
        .U32(data)
        .U32(bss)
        .U32(p_.sections.front().address)
        .U32(p_.sections.front().address)
        .U32(p_.sections.size() > 1 ? p_.sections[1].address : 0);
  }
  for (size_t i = 0; i < p_.sections.size(); ++i) {
    const Section& s = p_.sections[i];
    Bytes name(8, 0);
    // Longer section names are cut to eight characters.
    std::copy(s.name.begin(), s.name.begin() + std::min<size_t>(8, s.name.size()), name.begin());
    bool text = s.name == ".text";
    uint32_t flags = text ? 0x20 : s.contents.empty() ? 0x80 : 0x40;
    out.Raw(name)
        .U32(s.address)
        .U32(s.address)
        .U32(s.size)
        .U32(contentAt[i])
        .U32(0)
        .U32(text && lines.Size() ? linesAt : 0)
        .U16(0)
        .U16(text ? uint32_t(lines.Size() / 6) : 0)
        .U32(flags);
  }
  // The order has to match the offsets computed above: contents, line numbers, symbols, strings.
  for (const Section& s : p_.sections) out.Raw(s.contents);
  out.Raw(lines.bytes).Raw(symbols.bytes).Raw(strings.bytes);
  return out.bytes;
}

}  // namespace

Bytes WriteCoff(const Program& program, const CoffOptions& options) {
  CoffWriter writer(program, options);
  return writer.Build();
}

}  // namespace melotax::testing::formats
