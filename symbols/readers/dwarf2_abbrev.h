// DWARF 2 abbreviation tables and attribute values.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "symbols/readers/dwarf_cursor.h"

namespace melotax {

struct Dwarf2Abbrev {
  uint32_t tag = 0;
  bool children = false;
  std::vector<std::pair<uint32_t, uint32_t>> specs;  // (attribute, form)
};

using Dwarf2AbbrevTable = std::unordered_map<uint32_t, Dwarf2Abbrev>;

// Reads the table at offset. The strict form stops at a code that is not
// greater than the one before (every toolchain but -XC writes them in order).
Dwarf2AbbrevTable ReadAbbrevTable(std::span<const uint8_t> section, uint32_t offset, bool little, bool strictOrder);

// Whether an attribute number may appear (vendor ones are read only to be skipped).
bool Dwarf2AttributeKnown(uint32_t attribute, bool cToolchain);

struct Dwarf2Value {
  enum Kind { Number, Block, Text, Skipped } kind = Skipped;
  uint32_t number = 0;
  std::span<const uint8_t> block;
  std::string_view text;
  uint32_t form = 0;
};

// Reads one value of the given form; `strings` is .debug_str (may be empty).
Dwarf2Value ReadDwarf2Form(DwarfCursor& c, uint32_t form, std::span<const uint8_t> strings);

namespace dw {
// Tags.
constexpr uint32_t kArrayType = 0x01, kClassType = 0x02, kEnumerationType = 0x04, kFormalParameter = 0x05,
                   kLexicalBlock = 0x0b, kMember = 0x0d, kPointerType = 0x0f, kReferenceType = 0x10,
                   kCompileUnit = 0x11, kStructureType = 0x13, kSubroutineType = 0x15, kTypedef = 0x16,
                   kUnionType = 0x17, kInheritance = 0x1c, kInlinedSubroutine = 0x1d, kSubrangeType = 0x21,
                   kBaseType = 0x24, kConstType = 0x26, kEnumerator = 0x28, kSubprogram = 0x2e, kVariable = 0x34,
                   kVolatileType = 0x35;
// Attributes.
constexpr uint32_t kLocation = 0x02, kName = 0x03, kByteSize = 0x0b, kBitOffset = 0x0c, kBitSize = 0x0d,
                   kStmtList = 0x10, kLowPc = 0x11, kHighPc = 0x12, kCompDir = 0x1b, kConstValue = 0x1c, kInline = 0x20,
                   kUpperBound = 0x2f, kAbstractOrigin = 0x31, kCount = 0x37, kDataMemberLocation = 0x38,
                   kEncoding = 0x3e, kExternal = 0x3f, kFrameBase = 0x40, kDeclarationRef = 0x47, kType = 0x49,
                   kVirtuality = 0x4c, kVtableElemLocation = 0x4d;
// Forms that carry a reference within the unit, or a section offset.
constexpr uint32_t kFormData4 = 0x06, kFormRefAddr = 0x10, kFormRef1 = 0x11, kFormRef2 = 0x12, kFormRef4 = 0x13,
                   kFormRefUdata = 0x15;
}  // namespace dw

}  // namespace melotax
