// C types: basic types by small index, derived types as descriptor byte
// strings in the string pool, indexed from 512 through the type table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "symbols/database/string_pool.h"
#include "symbols/database/symbol_settings.h"

namespace melotax {

using TypeIndex = uint32_t;
constexpr TypeIndex kNoType = 0;
constexpr TypeIndex kPlainNumber = 0xFFFFFFFF;  // numbers of the command syntax
constexpr TypeIndex kFirstDerivedType = 512;

// Basic type n (0-15) as the system builds it; bits 5 or 6 make a pointer to it.
constexpr TypeIndex BasicType(unsigned n) { return 128 + n; }
constexpr TypeIndex BasicPointerType(unsigned n) { return 128 + 32 + n; }
enum BasicTypeNumber : unsigned {
  kChar = 0,
  kShort = 1,
  kInt = 2,
  kLong64 = 3,
  kUChar = 4,
  kUShort = 5,
  kUInt = 6,
  kULong64 = 7,
  kFloat = 8,
  kDouble = 9,
  kBool = 14,
  kVoid = 15
};

struct BasicTypeInfo {
  const char* name;  // null: no name
  uint32_t size;
  uint8_t valueKind;  // 0: invalid
};
extern const BasicTypeInfo kBasicTypes[16];

// Descriptor kind bytes and field tags.
namespace desc {
constexpr uint8_t kTypedef = 131, kTypeRef = 131, kBaseRef = 161, kVirtualBaseRef = 162;
constexpr uint8_t kName = 130, kNumber8 = 136, kNumber16 = 137, kNumber32 = 144;
constexpr uint8_t kSize16 = 133, kSize32 = 134, kSize16b = 137, kSize32b = 138;
constexpr uint8_t kPointer = 'z', kArray = 'x', kStruct = 'y', kClass = '|', kEnum = '{', kFunction = 'u',
                  kOther = '\\', kBitField = '\\', kStatic = ']', kDefaultName = 160;
// In a function descriptor, in place of the result's type reference.
constexpr uint8_t kReturnsVoid = 129;
}  // namespace desc

inline bool IsBasicType(TypeIndex t) { return t != kNoType && t < 256; }
inline bool IsBasicPointer(TypeIndex t) { return IsBasicType(t) && (t & 0x60); }
inline unsigned BasicNumber(TypeIndex t) { return t & 0x0F; }

// One member of a struct or class descriptor, as the member walk sees it.
struct MemberInfo {
  enum class Place { Offset, BitField, Static } place = Place::Offset;
  std::string name;
  uint8_t refTag = desc::kTypeRef;  // 161 or 162: a base class
  TypeIndex type = kNoType;
  uint32_t offset = 0;
  uint16_t bitField = 0;    // width << 8 | position
  std::string staticClass;  // class whose static member this is
};

struct StructLayout {
  bool valid = false;
  uint32_t size = 0;
  std::string tag;
  std::vector<MemberInfo> members;  // in descriptor order, base classes included
};

// Writers of descriptor fields.
size_t EncodeSizeField(uint8_t* out, uint32_t bytes);
size_t EncodeNumberField(uint8_t* out, uint32_t value);
void AppendTypeRef(std::string& out, TypeIndex type, uint8_t tag = desc::kTypeRef);
void AppendNameField(std::string& out, std::string_view name);

class TypeTable {
 public:
  static constexpr uint32_t kSlotsPerPage = 8192;

  TypeTable(SymbolArena& arena, StringPool& pool, const SymbolSettings& settings, unsigned limit);
  void Clear();

  // Readers claim indexes and store descriptors themselves; 0 when full.
  TypeIndex ReserveIndex();
  bool SetDescriptor(TypeIndex type, PoolHandle handle);
  // A new type from descriptor bytes (the first one after a reset is 544); 0 when full.
  TypeIndex NewEntry(std::string_view descriptor);
  TypeIndex MakePointer(TypeIndex target, uint8_t pointerClass = 's');
  // An array type over an element type as the readers of this program lay it out.
  TypeIndex MakeArray(TypeIndex element, uint32_t count);

  uint32_t DerivedCount() const { return count_; }
  // Replaces the table with prepared slot pages (a base-table file's) holding
  // count derived types. False when they do not fit.
  bool LoadPages(const uint8_t* data, size_t pages, uint32_t count);
  std::string_view Descriptor(TypeIndex type) const;  // empty when none
  uint8_t KindOf(TypeIndex type) const;               // descriptor kind byte, 0 for basic or none

  TypeIndex Resolve(TypeIndex type) const;  // follows typedefs; all ones gives 0
  uint32_t SizeOf(TypeIndex type) const;
  bool IsUnsigned(TypeIndex type) const;          // by the resolved type, never raw index bits
  TypeIndex PointerTarget(TypeIndex type) const;  // 0 when not a pointer
  uint8_t PointerClass(TypeIndex type) const;     // 's' for basic pointers
  TypeIndex ArrayElement(TypeIndex type) const;
  uint32_t ArrayCount(TypeIndex type) const;
  uint32_t ArrayTotalSize(TypeIndex type) const;
  TypeIndex EnumUnderlying(TypeIndex type) const;  // int when it has none
  bool IsStruct(TypeIndex type) const;
  StructLayout Layout(TypeIndex type) const;
  bool EnumName(TypeIndex type, int32_t value, std::string& name) const;

  // Whether a struct descriptor stands for a union. The descriptor does not
  // say; a reader that knows notes it, else the layout decides.
  void NoteAggregateKind(TypeIndex type, bool isUnion);
  bool IsUnion(TypeIndex type) const;

  // As C writes the type: "int ", "struct tag ", "char *", "int (*)[4]".
  std::string TypeName(TypeIndex type) const;
  std::string TypeCast(TypeIndex type) const;  // "(int *[3])"; a function type "(int )()"
  bool Compatible(TypeIndex a, TypeIndex b, int depth = 0) const;
  TypeIndex FindStructTag(std::string_view tag) const;

 private:
  bool Grow();
  uint32_t SizeAt(TypeIndex type, int depth) const;
  PoolHandle Slot(TypeIndex type) const;
  void Declare(TypeIndex type, std::string& base, std::string& declarator, int depth) const;

  StringPool* pool_;
  const SymbolSettings* settings_;
  PagedTable<uint32_t, kSlotsPerPage> slots_;
  uint32_t count_ = 0;
  // Types built here are shared by equal descriptors, so that expressions
  // evaluated again and again (watch lines) do not fill the table.
  std::unordered_map<std::string, TypeIndex> built_;
  std::unordered_map<TypeIndex, bool> unionFacts_;  // struct descriptors known to be unions (true) or not
};

// Reading the fields of a descriptor.
class DescriptorCursor {
 public:
  explicit DescriptorCursor(std::string_view bytes, size_t pos = 0) : d_(bytes), pos_(pos) {}
  bool AtEnd() const { return pos_ >= d_.size(); }
  uint8_t Peek(size_t ahead = 0) const { return pos_ + ahead < d_.size() ? uint8_t(d_[pos_ + ahead]) : 0; }
  uint8_t Byte();
  uint16_t U16();
  uint32_t U32();
  uint32_t SizeBytes();                                   // a size field, in bytes
  uint32_t Count();                                       // a member-count field
  uint32_t Number();                                      // a number field (bit-field word for '\'), 0 otherwise
  bool TypeRef(TypeIndex& type, uint8_t* tag = nullptr);  // 131, 161 or 162 and a u32
  bool Name(std::string& name);                           // a name field
  size_t Pos() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos; }
  bool Ok() const { return ok_; }

 private:
  std::string_view d_;
  size_t pos_;
  bool ok_ = true;
};

// The cast parser: the text after '(' holding a C type name and ')'.
struct CastParse {
  enum Status { NotAType, Parsed, TableFull } status = NotAType;
  TypeIndex type = kNoType;
  uint8_t flags = 0;    // 0x80 a value, 0x40 a pointer, 0 float, double or struct
  size_t consumed = 0;  // bytes up to and including ')'
};
CastParse ParseTypeName(TypeTable& types, std::string_view text);
// 1-based position of a word in the type keywords (table 0) or storage words (1).
int TypeKeywordIndex(std::string_view word, int table);

}  // namespace melotax
