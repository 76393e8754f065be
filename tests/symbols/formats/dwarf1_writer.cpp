/*
 * Writes the model as a tree of DWARF 1 entries plus line tables. Each entry is opened with Begin,
 * filled with attributes and closed with End; its children follow, then a null entry, and Next
 * points its sibling reference past them. User types are described once, in the first unit, and
 * references to them are noted as fixups that Build fills in when all entry offsets are known.
 * WriteSrcInfo works separately and puts the rows of all files in a single line table.
 */
#include "tests/symbols/formats/dwarf1_writer.h"

#include <algorithm>

#include "symbols/readers/dwarf1_codes.h"
#include "tests/symbols/elf_writer.h"

namespace melotax::testing::formats {

namespace {

using namespace dwarf1;

// Indexed by the value of Base, so the codes must stay in the order of that enum.
uint16_t FundamentalCode(Base b) {
  static constexpr uint16_t kCodes[] = {ft::kChar,    ft::kUnsignedChar,    ft::kShort, ft::kUnsignedShort,
                                        ft::kInteger, ft::kUnsignedInteger, ft::kLong,  ft::kUnsignedLong,
                                        ft::kFloat,   ft::kDouble};
  return kCodes[int(b)];
}

class Dwarf1Writer {
 public:
  explicit Dwarf1Writer(const Program& p) : p_(p), d_(p.little), line_(p.little), at_(p.types.size(), 0) {}
  Dwarf1Sections Build();

 private:
  // Leaves the length open and returns its offset, which End needs.
  size_t Begin(uint16_t tag) {
    size_t start = d_.Size();
    d_.U32(0).U16(tag);
    return start;
  }
  // The length counts its own four bytes and the attributes but not the children, so End has to
  // come before the first child is written.
  void End(size_t start) { d_.PatchU32(start, uint32_t(d_.Size() - start)); }
  size_t Sibling() {  // patched with Next
    d_.U16(at::kSibling);
    size_t at = d_.Size();
    d_.U32(0);
    return at;
  }
  // Call it after the last child and its null entry; readers use the reference to skip the whole
  // subtree.
  void Next(size_t sibling) { d_.PatchU32(sibling, uint32_t(d_.Size())); }
  // An entry of nothing but its length ends a list of children.
  void Null() { d_.U32(4); }
  // An unnamed type or member gets no name attribute at all, not an empty one.
  void Name(const std::string& name) {
    if (!name.empty()) d_.U16(at::kName).Str(name);
  }
  void Data4(uint16_t at, uint32_t v) { d_.U16(at).U32(v); }
  void Block2(uint16_t at, const ByteWriter& block) { d_.U16(at).U16(uint32_t(block.Size())).Raw(block.bytes); }
  // A type attribute in the entry being written, or inside a block at its start.
  void TypeAttribute(ByteWriter& out, TypeId type, size_t blockStart);
  void Location(const Variable& v);

  void Types();
  void Variable_(uint16_t tag, const Variable& v);
  void Block_(const Block& b);
  void Function_(const Function& f);

  const Program& p_;
  ByteWriter d_, line_;
  std::vector<uint32_t> at_;                       // entry offset of each described type
  std::vector<std::pair<size_t, TypeId>> fixups_;  // offsets of u32 references to described types
};

// Pointers are peeled off first, and what remains is either a basic type, written as a code, or a
// described type, written as a reference. blockStart is where out will land in the entries; it is
// 0 when out is the entry stream itself, whose size is already the final offset.
void Dwarf1Writer::TypeAttribute(ByteWriter& out, TypeId type, size_t blockStart) {
  uint32_t pointers = 0;
  TypeId t = type;
  while (t != kVoid && p_.At(t).kind == Type::Pointer) {
    ++pointers;
    t = p_.At(t).target;
  }
  bool basic = t == kVoid || p_.At(t).kind == Type::Basic;
  uint16_t code = t == kVoid ? ft::kVoid : basic ? FundamentalCode(p_.At(t).base) : 0;
  if (pointers == 0) {
    if (basic) {
      out.U16(at::kFundType).U16(code);
    } else {
      out.U16(at::kUserDefType);
      fixups_.push_back({blockStart + out.Size(), t});
      out.U32(0);
    }
    return;
  }
  // The block holds one byte per pointer and then a 2-byte code or a 4-byte reference: 4 bytes for
  // char**, 5 for a pointer to a struct.
  out.U16(basic ? at::kModFundType : at::kModUserDefType).U16(pointers + (basic ? 2 : 4));
  for (uint32_t i = 0; i < pointers; ++i) out.U8(mod::kPointerTo);
  if (basic) {
    out.U16(code);
  } else {
    fixups_.push_back({blockStart + out.Size(), t});
    out.U32(0);
  }
}

// A location is a small stack program. A frame variable adds its offset to register 30, the MIPS
// frame pointer; a negative offset wraps, so -8 is written as 0xFFFFFFF8 and the 32-bit sum still
// comes out right.
void Dwarf1Writer::Location(const Variable& v) {
  ByteWriter e(p_.little);
  if (v.place == Place::Static)
    e.U8(op::kAddr).U32(uint32_t(v.value));
  else if (v.place == Place::Register)
    e.U8(op::kReg).U32(uint32_t(v.value));
  else
    e.U8(op::kBaseReg).U32(30).U8(op::kConst).U32(uint32_t(v.value)).U8(op::kAdd);
  Block2(at::kLocation, e);
}

void Dwarf1Writer::Variable_(uint16_t tag, const Variable& v) {
  size_t start = Begin(tag);
  size_t sibling = Sibling();
  Name(v.name);
  TypeAttribute(d_, v.type, 0);
  Location(v);
  End(start);
  // A variable has no children, so its sibling starts right after it.
  Next(sibling);
}

void Dwarf1Writer::Types() {
  for (size_t i = 0; i < p_.types.size(); ++i) {
    const Type& t = p_.types[i];
    if (!p_.IsUserType(TypeId(i))) continue;
    // Noted before the entry is begun, because references name the offset of its length field.
    at_[i] = uint32_t(d_.Size());
    switch (t.kind) {
      case Type::Struct:
      case Type::Union: {
        size_t start = Begin(t.kind == Type::Struct ? tag::kStructure : tag::kUnion);
        size_t sibling = Sibling();
        Name(t.name);
        Data4(at::kByteSize, t.size);
        // Closed before the members, which are children with entries of their own.
        End(start);
        for (const Member& m : t.members) {
          size_t ms = Begin(tag::kMember);
          size_t msib = Sibling();
          Name(m.name);
          TypeAttribute(d_, m.type, 0);
          if (m.width) {
            Data4(at::kByteSize, 4);
            // Bit offsets count from the most significant bit of the 4-byte unit in both byte
            // orders: a field 3 bits wide at position 5 gets 32 - 5 - 3 = 24.
            d_.U16(at::kBitOffset).U16(32u - m.position - m.width);
            Data4(at::kBitSize, m.width);
          }
          ByteWriter e(p_.little);
          // Adds the member's offset to the structure's address, which the reader is expected to
          // have on the stack.
          e.U8(op::kConst).U32(m.offset).U8(op::kAdd);
          Block2(at::kLocation, e);
          End(ms);
          Next(msib);
        }
        Null();
        Next(sibling);
        break;
      }
      case Type::Enum: {
        size_t start = Begin(tag::kEnumeration);
        size_t sibling = Sibling();
        Name(t.name);
        Data4(at::kByteSize, t.size);
        ByteWriter list(p_.little);
        // Enumerators are values and names inside one attribute, not child entries.
        for (const Enumerator& e : t.enumerators) list.U32(uint32_t(e.value)).Str(e.name);
        d_.U16(at::kElementList).U32(uint32_t(list.Size())).Raw(list.bytes);
        End(start);
        Next(sibling);
        break;
      }
      // Nested arrays are folded into one entry with a bound pair per dimension, outermost first:
      // int[2][3] gives the upper bounds 1 and 2, then the element type.
      case Type::Array: {
        size_t start = Begin(tag::kArray);
        size_t sibling = Sibling();
        d_.U16(at::kSubscrData);
        size_t lengthAt = d_.Size();
        d_.U16(0);
        ByteWriter s(p_.little);
        TypeId element = TypeId(i);
        while (element != kVoid && p_.At(element).kind == Type::Array) {
          s.U8(0).U16(ft::kInteger).U32(0).U32(p_.At(element).count - 1);
          element = p_.At(element).target;
        }
        s.U8(8);
        // The subscripts are built apart from the entry and land just after the 2-byte length, so
        // a fixup must count from there.
        TypeAttribute(s, element, lengthAt + 2);
        d_.Raw(s.bytes);
        // Fills in the length by hand in the file's byte order. For int[4] it is 11 bytes of
        // bounds, 1 of format and 4 of element type, 16 in all.
        d_.bytes[lengthAt] = uint8_t(p_.little ? s.Size() : s.Size() >> 8);
        d_.bytes[lengthAt + 1] = uint8_t(p_.little ? s.Size() >> 8 : s.Size());
        End(start);
        Next(sibling);
        break;
      }
      case Type::Typedef: {
        size_t start = Begin(tag::kTypedef);
        size_t sibling = Sibling();
        Name(t.name);
        TypeAttribute(d_, t.target, 0);
        End(start);
        Next(sibling);
        break;
      }
      case Type::Function: {
        size_t start = Begin(tag::kSubroutineType);
        size_t sibling = Sibling();
        TypeAttribute(d_, t.target, 0);
        End(start);
        Next(sibling);
        break;
      }
      default:
        break;
    }
  }
}

// The variables become children of whatever entry is open. A function's outermost block therefore
// gets no entry of its own, while each nested one does.
void Dwarf1Writer::Block_(const Block& b) {
  for (const Variable& v : b.variables) Variable_(tag::kLocalVariable, v);
  for (const Block& inner : b.blocks) {
    size_t start = Begin(tag::kLexicalBlock);
    size_t sibling = Sibling();
    Data4(at::kLowPc, inner.low);
    Data4(at::kHighPc, inner.high);
    End(start);
    Block_(inner);
    Null();
    Next(sibling);
  }
}

void Dwarf1Writer::Function_(const Function& f) {
  size_t start = Begin(f.global ? tag::kGlobalSubroutine : tag::kSubroutine);
  size_t sibling = Sibling();
  Name(f.name);
  TypeAttribute(d_, f.result, 0);
  Data4(at::kLowPc, f.low);
  Data4(at::kHighPc, f.high);
  End(start);
  // Parameters come before locals, as children of the function in the model's order.
  for (const Variable& v : f.parameters) Variable_(tag::kFormalParameter, v);
  Block_(f.body);
  Null();
  Next(sibling);
}

Dwarf1Sections Dwarf1Writer::Build() {
  for (size_t i = 0; i < p_.files.size(); ++i) {
    const SourceFile& src = p_.files[i];
    uint32_t low = src.Low(), high = src.High();
    size_t start = Begin(tag::kCompileUnit);
    size_t sibling = Sibling();
    Name(src.name);
    Data4(at::kLanguage, 1);
    Data4(at::kLowPc, low);
    Data4(at::kHighPc, high);
    // Taken before this unit's table is added below, so it is the offset at which that table will
    // start.
    Data4(at::kStmtList, uint32_t(line_.Size()));
    d_.U16(at::kCompDir).Str("/src/gallery");
    End(start);
    // One description serves all units, since references are offsets into the whole section.
    if (i == 0) Types();
    for (const Variable& v : src.statics) Variable_(tag::kLocalVariable, v);
    for (const Variable& v : src.globals) Variable_(tag::kGlobalVariable, v);
    for (const Function& f : src.functions) Function_(f);
    Null();
    Next(sibling);

    // The unit's line table: a length, the base address and the lines, ended by line 0.
    size_t table = line_.Size();
    line_.U32(0).U32(low);
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    // The model keeps pairs of line and address; they are swapped here so that sorting goes by
    // address.
    for (const Function& f : src.functions)
      for (const auto& [l, a] : f.lines) rows.push_back({a, l});
    std::sort(rows.begin(), rows.end());
    for (const auto& [a, l] : rows) line_.U32(l).U16(0xFFFF).U32(a - low);
    // The closing row carries the unit's end address, which bounds the last real row.
    line_.U32(0).U16(0xFFFF).U32(high - low);
    // The length includes the 8-byte head. With three lines it is 8 + 3 * 10 + 10 = 48.
    line_.PatchU32(table, uint32_t(line_.Size() - table));
  }
  // Has to wait for Types, because a type can refer to itself or to one described later.
  for (const auto& [at, type] : fixups_) d_.PatchU32(at, at_[size_t(type)]);
  return {d_.bytes, line_.bytes};
}

}  // namespace

Dwarf1Sections WriteDwarf1(const Program& program) {
  Dwarf1Writer writer(program);
  return writer.Build();
}

// All addresses in the line table are relative to the lowest one of the program, not to each
// file's. The program must have at least one file.
SrcInfoSections WriteSrcInfo(const Program& p, bool endWithDelta) {
  ByteWriter srcinfo(p.little), names(p.little), line(p.little);
  uint32_t low = 0xFFFFFFFF, high = 0;
  for (const SourceFile& f : p.files) {
    low = std::min(low, f.Low());
    high = std::max(high, f.High());
  }
  srcinfo.U32(0).U32(0).U32(low).U32(high).U32(0xFFFFFFFF);
  line.U32(0).U32(low);
  srcinfo.U32(0).U32(uint32_t(names.Size()));  // the table itself
  names.Str(p.files.front().name);
  for (const SourceFile& f : p.files) {
    // Pairs a file's first row with its name. The first file starts at 8, after the table's head;
    // if it has three rows of 10 bytes, the second starts at 38.
    srcinfo.U32(uint32_t(line.Size())).U32(uint32_t(names.Size()));
    names.Str(f.name);
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (const Function& fn : f.functions)
      for (const auto& [l, a] : fn.lines) rows.push_back({a, l});
    std::sort(rows.begin(), rows.end());
    for (const auto& [a, l] : rows) line.U32(l).U16(0xFFFF).U32(a - low);
  }
  // A single closing row ends the table, after the rows of the last file.
  line.U32(0).U16(0xFFFF).U32(high - low);
  line.PatchU32(0, uint32_t(line.Size()));
  if (endWithDelta)
    srcinfo.U32(0xFFFFFFFF);
  else
    srcinfo.U32(0).U32(0xFFFFFFFF);
  return {srcinfo.bytes, names.bytes, line.bytes};
}

}  // namespace melotax::testing::formats
