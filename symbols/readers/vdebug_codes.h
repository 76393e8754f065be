// The codes of VDEBUG records: their kinds, the attribute codes the readers
// use, and the data length of every attribute code.
#pragma once

#include <cstdint>

namespace melotax::vdebug {

enum RecordKind : uint16_t {
  kStructure = 1,
  kArrayDimension = 2,
  kEnumerator = 4,
  kBlockEnd = 5,
  kFunctionEnd = 7,
  kDefinitionEnd = 8,
  kEnumeration = 9,
  kParameter = 10,
  kFunctionType = 11,
  kGlobalFunction = 12,
  kGlobalVariable = 13,
  kStaticFunction = 17,
  kBlockBegin = 19,
  kVariable = 20,
  kMember = 21,
  kSourceFile = 22,
  kTypeAlias = 23,
  kModuleRange = 26
};

enum AttributeCode : uint16_t {
  kAddress = 4,
  kSize = 5,
  kAddress2 = 6,
  kAddress3 = 7,
  kName = 15,
  kName2 = 16,
  kFundamental = 20,
  kHigh = 21,
  kStatic = 23,
  kFrame = 24,  // u8 not used, u8 register, u32 offset
  kRegister = 25,
  kAddress4 = 27,
  kAddress5 = 28,
  kLength = 29,
  kName3 = 31,
  kLink = 33,
  kName4 = 40,
  kPointerLevel = 43,
  kTypeOf = 44,
  kLastCode = 44
};

// The data length of each attribute code.
constexpr uint8_t kAttributeBytes[kLastCode + 1] = {0, 2, 4, 2, 4, 4, 4, 4, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4, 2, 4, 2,
                                                    4, 6, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4, 4, 4, 4, 2, 2, 4, 4, 2, 2, 4};
constexpr uint32_t kRecordHeaderBytes = 6, kLineRecordBytes = 16;

}  // namespace melotax::vdebug
