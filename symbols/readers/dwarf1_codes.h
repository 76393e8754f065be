// The codes of version 1 DWARF: tags, attribute names (the attribute number
// in the high twelve bits, the form in the low four), forms, location atoms,
// type modifiers, subscript formats and fundamental types.
#pragma once

#include <cstdint>

namespace melotax::dwarf1 {

namespace tag {
constexpr uint16_t kPadding = 0x00, kArray = 0x01, kClass = 0x02, kEnumeration = 0x04, kFormalParameter = 0x05,
                   kGlobalSubroutine = 0x06, kGlobalVariable = 0x07, kLexicalBlock = 0x0B, kLocalVariable = 0x0C,
                   kMember = 0x0D, kPointer = 0x0F, kReference = 0x10, kCompileUnit = 0x11, kStructure = 0x13,
                   kSubroutine = 0x14, kSubroutineType = 0x15, kTypedef = 0x16, kUnion = 0x17, kInheritance = 0x1C,
                   kInlinedSubroutine = 0x1D;
}  // namespace tag

namespace at {
constexpr uint16_t kSibling = 0x0012, kLocation = 0x0023, kName = 0x0038, kFundType = 0x0055, kModFundType = 0x0063,
                   kUserDefType = 0x0072, kModUserDefType = 0x0083, kSubscrData = 0x00A3, kByteSize = 0x00B6,
                   kBitOffset = 0x00C5, kBitSize = 0x00D6, kElementList = 0x00F4, kStmtList = 0x0106, kLowPc = 0x0111,
                   kHighPc = 0x0121, kLanguage = 0x0136, kCompDir = 0x01B8, kUserDefTypeAlt = 0x02B2,
                   kMemberLocation = 0x0303, kMemberName = 0x0308;
}  // namespace at

namespace form {
constexpr uint8_t kAddr = 1, kRef = 2, kBlock2 = 3, kBlock4 = 4, kData2 = 5, kData4 = 6, kData8 = 7, kString = 8;
}  // namespace form

namespace op {
constexpr uint8_t kReg = 1, kBaseReg = 2, kAddr = 3, kConst = 4, kDeref2 = 5, kDeref4 = 6, kAdd = 7, kFpReg = 0x80,
                  kFpBaseReg = 0x81;
}  // namespace op

namespace mod {
constexpr uint8_t kPointerTo = 1, kReferenceTo = 2;
}  // namespace mod

namespace subscript {
constexpr uint8_t kConstantBounds = 0, kVariableHigh = 1, kElementType = 8;
}  // namespace subscript

namespace ft {
constexpr uint16_t kChar = 1, kUnsignedChar = 3, kShort = 4, kUnsignedShort = 6, kInteger = 7, kUnsignedInteger = 9,
                   kLong = 10, kUnsignedLong = 12, kFloat = 14, kDouble = 15, kVoid = 20;
}  // namespace ft

}  // namespace melotax::dwarf1
