// The fields of type descriptors as the debug readers write them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "symbols/database/type_table.h"

namespace melotax::descriptor {

// Members stop being added beyond this descriptor length, so that the last
// one (with a name of up to 255 bytes) still fits one pool entry.
constexpr size_t kMemberRoom = 32400;

std::string NumberField(uint32_t value);
std::string SizeField(uint32_t bytes);
// A name field; names longer than 255 bytes are cut.
void AppendName(std::string& out, std::string_view name);
std::string_view WithoutUnderscore(std::string_view name);

// 'z', 's', 131 and the target.
std::string PointerTo(TypeIndex target);
// 'x', the size field and 131 with the element.
std::string ArrayOf(TypeIndex element, uint32_t sizeValue);
// 'u', 128 and 131 with the result (desc::kReturnsVoid for kNoType): a function
// type without its parameter count.
std::string FunctionType(TypeIndex result);
// The same, then 'd' and the parameter count.
std::string FunctionReturning(TypeIndex result, uint8_t parameters);
// The position field of a bit-field member: '\', the byte offset of its word
// when not 0, the width and the position from the low end of that word.
std::string BitField(uint32_t byteOffset, uint8_t width, uint8_t position);

// 131 and the type, then 160 and the name when there is one: the type of a
// parameter of a function type, which carries the parameter's name.
std::string NamedTypeRef(TypeIndex type, std::string_view name);

// The position field of a bit field that lies in a 32-bit word: its bit
// offset from the start of its structure, counted from the word's low end
// (fromLowEnd) or, as a big-endian target's memory runs, from its high end.
// A width of 0 or above 32, or a field that crosses its word, is a format error.
std::string WordBitField(std::string_view name, uint32_t bitOffset, uint32_t width, bool fromLowEnd);

// A structure ('y') whose member list gives every member's type first, then
// every member's entry (its name and place). Members that do not fit the
// descriptor's room are left out; typeOf is asked for the others' types.
std::string StructureTypesFirst(uint32_t size, std::string_view tag, const std::vector<std::string>& entries,
                                const std::function<TypeIndex(size_t member)>& typeOf);

// An enumeration ('{'): 131 and the underlying type unless it is kNoType,
// the tag, then each enumerator's name and value, as many as the
// descriptor's room takes.
struct Enumerator {
  std::string_view name;
  uint32_t value;
};
std::string Enumeration(std::string_view tag, TypeIndex underlying, const std::vector<Enumerator>& enumerators);

// A structure, union or class whose members the DWARF readers add one by one,
// each its type and then its name and place; or, without a member count, an
// enumeration whose enumerators follow one by one.
struct MemberListBuilder {
  TypeIndex index;
  std::string bytes;
  size_t countPos = 0;  // of the u16 member count; 0 for an enumeration
  uint16_t members = 0;

  // The kind ('y' or '|'), the size, the member count to come and the tag.
  static MemberListBuilder Structure(TypeIndex index, uint8_t kind, uint32_t size, std::string_view tag);
  // The descriptor with its member count.
  std::string Finish() const;
};

// Sets the parameter count of a descriptor FunctionReturning built.
void SetParameterCount(std::string& function, uint32_t count);

}  // namespace melotax::descriptor
