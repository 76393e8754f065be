/*
 * Encodes a program model as three byte streams: debug records, the names they point to by offset,
 * and line records. Build() walks the source files in order and writes the type descriptions with
 * the first one. References to described types are first written as zero and noted, then patched
 * once all records exist, because a type may refer to itself or to one described later.
 */
#include "tests/symbols/formats/vdebug_writer.h"

#include <algorithm>

#include "symbols/readers/vdebug_codes.h"
#include "tests/symbols/elf_writer.h"

namespace melotax::testing::formats {

namespace {

using namespace vdebug;

uint16_t FundamentalCode(Base b) {
  // Indexed by Base, so the order must match that enumeration: Int, at index 4, gives 7.
  static constexpr uint16_t kCodes[] = {1, 3, 4, 6, 7, 9, 10, 12, 14, 15};
  return kCodes[int(b)];
}

class VdebugWriter {
 public:
  // The leading zero byte takes offset 0 of the string table, so the first name starts at offset
  // 1.
  explicit VdebugWriter(const Program& p) : p_(p), at_(p.types.size(), 0) { strings_.U8(0); }
  VdebugSections Build();

 private:
  // Writes a six-byte header whose length stays zero until End() gets the returned offset.
  size_t Begin(uint16_t kind) {
    size_t start = r_.Size();
    r_.U16(kind).U16(0).U16(0);
    return start;
  }
  void End(size_t start) {
    // The length counts the header too, so a record without attributes has length 6. Only the low
    // 16 bits are stored, low byte first.
    uint32_t length = uint32_t(r_.Size() - start);
    r_.bytes[start + 2] = uint8_t(length);
    r_.bytes[start + 3] = uint8_t(length >> 8);
  }
  void Name(const std::string& name) {
    // The offset has to be taken before the string is appended, as it marks where the name will
    // start.
    r_.U16(kName).U32(uint32_t(strings_.Size()));
    strings_.Str(name);
  }
  void U32(uint16_t code, uint32_t v) { r_.U16(code).U32(v); }
  void U16(uint16_t code, uint32_t v) { r_.U16(code).U16(v); }
  void TypeAttributes(TypeId type);
  void Location(const Variable& v);
  void Record(uint16_t kind, const Variable& v);
  void Types();
  void Blocks(const Block& b);

  const Program& p_;
  ByteWriter r_{true}, strings_{true}, lines_{true};
  // Offset of each type's record in r_, by TypeId; stays 0 for types that get no record.
  std::vector<uint32_t> at_;
  // Places in r_ that hold a type reference, each with the type it refers to.
  std::vector<std::pair<size_t, TypeId>> fixups_;
};

// Pointer levels, then a fundamental type or the record of a described type.
void VdebugWriter::TypeAttributes(TypeId type) {
  TypeId t = type;
  // Emits one attribute per level: a pointer to a pointer to Char gives two pointer levels, then
  // fundamental code 1.
  while (t != kVoid && p_.At(t).kind == Type::Pointer) {
    U16(kPointerLevel, 1);
    t = p_.At(t).target;
  }
  if (t == kVoid) {
    U16(kFundamental, 20);
  } else if (p_.At(t).kind == Type::Basic) {
    U16(kFundamental, FundamentalCode(p_.At(t).base));
  } else {
    r_.U16(kTypeOf);
    // Noted after the attribute code is written, so the position is that of the four-byte value
    // itself.
    fixups_.push_back({r_.Size(), t});
    r_.U32(0);
  }
}

void VdebugWriter::Location(const Variable& v) {
  if (v.place == Place::Static)
    U32(kStatic, uint32_t(v.value));
  else if (v.place == Place::Register)
    U32(kRegister, uint32_t(v.value));
  else
    r_.U16(kFrame).U8(0).U8(30).U32(uint32_t(v.value));
}

void VdebugWriter::Record(uint16_t kind, const Variable& v) {
  size_t start = Begin(kind);
  Name(v.name);
  TypeAttributes(v.type);
  Location(v);
  End(start);
}

void VdebugWriter::Types() {
  for (size_t i = 0; i < p_.types.size(); ++i) {
    const Type& t = p_.types[i];
    // Basic types and pointers are spelled out at each use by TypeAttributes(), which never queues
    // a fixup for them.
    if (!p_.IsUserType(TypeId(i))) continue;
    at_[i] = uint32_t(r_.Size());
    switch (t.kind) {
      case Type::Struct:
      case Type::Union: {
        size_t start = Begin(kStructure);
        Name(t.name);
        U16(kSize, t.size);
        r_.U16(0);  // the size's field is four bytes long
        End(start);
        for (const Member& m : t.members) {
          size_t ms = Begin(kMember);
          Name(m.name);
          TypeAttributes(m.type);
          // Member positions are in bits: a bit field at byte offset 4 with lowest bit 3 gets 4 *
          // 8 + 3 = 35.
          U32(kAddress, m.offset * 8 + m.position);
          if (m.width) U32(kLength, m.width);
          End(ms);
        }
        // Members follow the structure's record as records of their own, so this one marks where
        // they stop.
        End(Begin(kDefinitionEnd));
        break;
      }
      case Type::Enum: {
        size_t start = Begin(kEnumeration);
        Name(t.name);
        End(start);
        for (const Enumerator& e : t.enumerators) {
          size_t es = Begin(kEnumerator);
          Name(e.name);
          U32(kAddress, uint32_t(e.value));
          End(es);
        }
        End(Begin(kDefinitionEnd));
        break;
      }
      case Type::Array: {
        size_t start = Begin(kArrayDimension);
        // The size of the whole array, not its element count: three Ints give 12.
        U16(kSize, p_.SizeOf(TypeId(i)));
        r_.U16(0);
        TypeAttributes(t.target);
        End(start);
        break;
      }
      case Type::Typedef: {
        size_t start = Begin(kTypeAlias);
        Name(t.name);
        TypeAttributes(t.target);
        End(start);
        break;
      }
      case Type::Function: {
        size_t start = Begin(kFunctionType);
        TypeAttributes(t.target);
        End(start);
        break;
      }
      default:
        break;
    }
  }
}

void VdebugWriter::Blocks(const Block& b) {
  // The block passed in gets no begin or end record, so a function's own locals come directly
  // after its parameters. Only nested blocks are bracketed, and their address range goes on the
  // end record.
  for (const Variable& v : b.variables) Record(kVariable, v);
  for (const Block& inner : b.blocks) {
    End(Begin(kBlockBegin));
    Blocks(inner);
    size_t start = Begin(kBlockEnd);
    U32(kAddress, inner.low);
    U32(kHigh, inner.high);
    End(start);
  }
}

VdebugSections VdebugWriter::Build() {
  for (size_t i = 0; i < p_.files.size(); ++i) {
    const SourceFile& src = p_.files[i];
    size_t start = Begin(kSourceFile);
    Name("/src/gallery/" + src.name);
    End(start);
    start = Begin(kModuleRange);
    U32(kAddress, src.Low());
    U32(kHigh, src.High());
    End(start);
    // Types are shared by all files and must be written just once, or at_ would point to the later
    // copies.
    if (i == 0) Types();
    for (const Variable& v : src.statics) Record(kVariable, v);
    for (const Variable& v : src.globals) Record(kGlobalVariable, v);
    for (const Function& f : src.functions) {
      start = Begin(f.global ? kGlobalFunction : kStaticFunction);
      Name(f.name);
      U32(kAddress, f.low);
      U32(kHigh, f.high);
      TypeAttributes(f.result);
      End(start);
      for (const Variable& v : f.parameters) Record(kParameter, v);
      Blocks(f.body);
      End(Begin(kFunctionEnd));
    }
    // Line records: a scope record that switches to the file, then lines from the file's start.
    lines_.U32(0).U32(src.Low()).U32(0).U32(0);
    // Address comes first in the pair so that sorting orders the rows by address, and by line
    // where addresses are equal.
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (const Function& f : src.functions)
      for (const auto& [l, a] : f.lines) rows.push_back({a, l});
    std::sort(rows.begin(), rows.end());
    // Addresses are relative to the file's lowest one: a row at Low() + 0x20 is stored as 0x20.
    for (const auto& [a, l] : rows) lines_.U32(l).U32(0).U32(a - src.Low()).U32(0);
  }
  // Must wait until Types() has filled at_.
  for (const auto& [at, type] : fixups_) r_.PatchU32(at, at_[size_t(type)]);
  return {r_.bytes, strings_.bytes, lines_.bytes};
}

}  // namespace

VdebugSections WriteVdebug(const Program& program) {
  VdebugWriter writer(program);
  return writer.Build();
}

}  // namespace melotax::testing::formats
