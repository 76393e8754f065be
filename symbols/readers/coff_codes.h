// The codes of COFF symbol tables and of MIPS ECOFF symbolic information.
#pragma once

#include <cstdint>

namespace melotax::coff {

enum StorageClass : uint8_t {
  kAuto = 1,
  kExternal = 2,
  kStatic = 3,
  kRegister = 4,
  kMemberOfStruct = 8,
  kArgument = 9,
  kStructTag = 10,
  kMemberOfUnion = 11,
  kUnionTag = 12,
  kTypedef = 13,
  kEnumTag = 15,
  kMemberOfEnum = 16,
  kBitField = 18,
  kBlock = 100,
  kFunction = 101,
  kEndOfStruct = 102,
  kFile = 103
};
// The basic types of a type word's low four bits.
enum BasicTypeCode : uint8_t {
  kTypeNull = 0,
  kTypeVoid = 1,
  kTypeChar = 2,
  kTypeShort = 3,
  kTypeInt = 4,
  kTypeLong = 5,
  kTypeFloat = 6,
  kTypeDouble = 7,
  kTypeStruct = 8,
  kTypeUnion = 9,
  kTypeEnum = 10,
  kTypeEnumMember = 11,
  kTypeUChar = 12,
  kTypeUShort = 13,
  kTypeUInt = 14,
  kTypeULong = 15
};
// The two-bit derived-type fields above them.
enum DerivedType : uint8_t { kDerivedNone = 0, kDerivedPointer = 1, kDerivedFunction = 2, kDerivedArray = 3 };
constexpr int16_t kSectionDebug = -2;  // the section number of symbols that have no address

}  // namespace melotax::coff

namespace melotax::ecoff {

constexpr uint32_t kIndexNil = 0xFFFFF;
constexpr uint32_t kFileEscape = 4095;  // a relative file index in the next auxiliary entry
constexpr uint16_t kNoFile = 0xFFFF;
constexpr uint16_t kSymbolicMagic = 0x7009;

// Symbol types (st).
enum SymbolType : uint8_t {
  kGlobal = 1,
  kStatic = 2,
  kParameter = 3,
  kLocal = 4,
  kProcedure = 6,
  kBlock = 7,
  kEnd = 8,
  kMember = 9,
  kTypedef = 10,
  kFile = 11,
  kStaticProcedure = 14,
  kStruct = 26,
  kUnion = 27,
  kEnum = 28
};
// Storage classes (sc).
enum StorageClass : uint8_t { kScText = 1, kScData = 2, kScRegister = 4, kScAbsolute = 5, kScBits = 8, kScInfo = 11 };
// Basic types (bt) of a type information word.
enum BasicTypeCode : uint8_t {
  kBtNil = 0,
  kBtAddress = 1,
  kBtChar = 2,
  kBtUChar = 3,
  kBtShort = 4,
  kBtUShort = 5,
  kBtInt = 6,
  kBtUInt = 7,
  kBtLong = 8,
  kBtULong = 9,
  kBtFloat = 10,
  kBtDouble = 11,
  kBtStruct = 12,
  kBtUnion = 13,
  kBtEnum = 14,
  kBtTypedef = 15
};
// Type qualifiers (tq).
enum Qualifier : uint8_t { kTqNil = 0, kTqPointer = 1, kTqProcedure = 2, kTqArray = 3, kTqFar = 4, kTqMax = 8 };

}  // namespace melotax::ecoff
