/*
 * Builds type descriptors as byte strings: small helpers encode single fields, and the larger
 * functions join them into pointers, arrays, functions, structures and enumerations. Length limits
 * are applied while building, by cutting names and leaving out members that do not fit. Parameter
 * and member counts may be known only later, so they sit at fixed places where they can be
 * overwritten.
 */
#include "symbols/readers/descriptor_bytes.h"

#include "symbols/readers/load_result.h"

namespace melotax::descriptor {

std::string NumberField(uint32_t value) {
  uint8_t field[5];
  return std::string(reinterpret_cast<const char*>(field), EncodeNumberField(field, value));
}

std::string SizeField(uint32_t bytes) {
  uint8_t field[5];
  return std::string(reinterpret_cast<const char*>(field), EncodeSizeField(field, bytes));
}

void AppendName(std::string& out, std::string_view name) { AppendNameField(out, name.substr(0, 255)); }

// Takes off one underscore at most: "__main" becomes "_main".
std::string_view WithoutUnderscore(std::string_view name) {
  if (!name.empty() && name[0] == '_') name.remove_prefix(1);
  return name;
}

std::string PointerTo(TypeIndex target) {
  std::string d{char(desc::kPointer), 's'};
  AppendTypeRef(d, target);
  return d;
}

// The size is that of the whole array, not the element count: TypeOf passes 40 for ten 4-byte
// integers.
std::string ArrayOf(TypeIndex element, uint32_t sizeValue) {
  std::string d{char(desc::kArray)};
  d += SizeField(sizeValue);
  AppendTypeRef(d, element);
  return d;
}

std::string FunctionType(TypeIndex result) {
  std::string d{char(desc::kFunction), char(128)};
  if (result == kNoType)
    d += char(desc::kReturnsVoid);
  else
    AppendTypeRef(d, result);
  return d;
}

// The count has to stay the last byte, since SetParameterCount overwrites the descriptor's end.
std::string FunctionReturning(TypeIndex result, uint8_t parameters) {
  std::string d = FunctionType(result);
  d += 'd';
  d += char(parameters);
  return d;
}

std::string BitField(uint32_t byteOffset, uint8_t width, uint8_t position) {
  std::string d{char(desc::kBitField)};
  if (byteOffset != 0) {
    d += char(desc::kNumber32);
    for (int i = 0; i < 4; ++i) d += char(byteOffset >> (8 * i));
  }
  d += char(width);
  d += char(position);
  return d;
}

std::string NamedTypeRef(TypeIndex type, std::string_view name) {
  std::string d;
  AppendTypeRef(d, type);
  if (name.empty()) return d;
  name = name.substr(0, 255);
  d += char(desc::kDefaultName);
  d += char(name.size());
  d += name;
  return d;
}

// Bit offset 37 with width 3 lies in the word at byte 4, 5 bits in. From the low end the position
// is 5; from the high end it is 32 - 5 - 3 = 24.
std::string WordBitField(std::string_view name, uint32_t bitOffset, uint32_t width, bool fromLowEnd) {
  uint32_t inWord = bitOffset % 32;
  if (width == 0 || width > 32) FailFormat(LoadDetail::BitFieldWidth, {std::string(name), std::to_string(width)});
  if (inWord + width > 32) FailFormat(LoadDetail::BitFieldCrossesWord, {std::string(name)});
  return BitField(bitOffset / 32 * 4, uint8_t(width), uint8_t(fromLowEnd ? inWord : 32 - inWord - width));
}

std::string StructureTypesFirst(uint32_t size, std::string_view tag, const std::vector<std::string>& entries,
                                const std::function<TypeIndex(size_t member)>& typeOf) {
  constexpr size_t kTypeRefBytes = 5;
  // The count is settled first because it is written ahead of the members. An 11-byte entry takes
  // 16 bytes with its type, so 2025 of them fill the 32400.
  size_t count = 0, room = kMemberRoom;
  while (count < entries.size() && count < 0xFFFF && entries[count].size() + kTypeRefBytes <= room)
    room -= entries[count++].size() + kTypeRefBytes;
  std::string d{char(desc::kStruct)};
  d += SizeField(size);
  d += char(desc::kSize16);
  d += char(count);
  d += char(count >> 8);
  AppendName(d, tag);
  for (size_t i = 0; i < count; ++i) AppendTypeRef(d, typeOf(i));
  for (size_t i = 0; i < count; ++i) d += entries[i];
  return d;
}

std::string Enumeration(std::string_view tag, TypeIndex underlying, const std::vector<Enumerator>& enumerators) {
  std::string d{char(desc::kEnum)};
  if (underlying != kNoType) AppendTypeRef(d, underlying);
  AppendName(d, tag);
  for (const Enumerator& e : enumerators) {
    // The test comes before the append, so the last enumerator may run past the limit.
    if (d.size() >= kMemberRoom) break;
    AppendName(d, e.name);
    d += NumberField(e.value);
  }
  return d;
}

MemberListBuilder MemberListBuilder::Structure(TypeIndex index, uint8_t kind, uint32_t size, std::string_view tag) {
  MemberListBuilder b{index, {char(kind)}};
  b.bytes += SizeField(size);
  b.bytes += char(desc::kSize16);
  b.countPos = b.bytes.size();
  b.bytes.append(2, '\0');
  AppendName(b.bytes, tag);
  return b;
}

std::string MemberListBuilder::Finish() const {
  std::string d = bytes;
  // The kind byte comes first, so a real count position is never 0. The count goes into a copy,
  // and the builder can still take members afterwards.
  if (countPos) {
    d[countPos] = char(members);
    d[countPos + 1] = char(members >> 8);
  }
  return d;
}

// The descriptor must not be empty. The count is one byte, so 300 parameters are stored as 255.
void SetParameterCount(std::string& function, uint32_t count) { function.back() = char(count > 255 ? 255 : count); }

}  // namespace melotax::descriptor
