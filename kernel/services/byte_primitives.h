// String, memory and byte-order primitives the whole program shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/macro/arguments.h"

namespace melotax {

// The first byte of a double-byte character of the system's code page.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length of the longest start of a text that fits in `maximum` bytes
// and does not end inside a double-byte character.
constexpr std::size_t WholeCharacterPrefix(std::string_view text, std::size_t maximum) {
  std::size_t n = 0;
  while (n < text.size()) {
    std::size_t width = IsLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    if (n + width > maximum || n + width > text.size()) break;
    n += width;
  }
  return n;
}

// Difference of the first unequal bytes (unsigned), 0 for equal texts.
inline int StrCompare(const char* a, const char* b) { return StrCmp(a, b); }
// As StrCompare with ASCII letters compared in upper case; a double-byte
// character compares exactly (its second byte may look like a letter).
int StrCompareNoCase(const char* a, const char* b);
std::size_t StrLength(const char* text);
// Appends source to destination; returns destination.
char* StrAppend(char* destination, const char* source);

// Overlapping blocks are handled.
void CopyBytes(const void* source, void* destination, std::size_t count);
void FillBytes(void* destination, std::uint8_t value, std::size_t count);

// Text screen cells are (character, attribute) byte pairs; a plane is every
// second byte of a run of cells, starting with the byte of the plane.
void FillCellPlane(std::uint8_t* plane, std::uint8_t value, std::size_t cells);
void CopyToCellPlane(std::uint8_t* plane, const std::uint8_t* bytes, std::size_t cells);
void CopyFromCellPlane(std::uint8_t* bytes, const std::uint8_t* plane, std::size_t cells);

// Segmented addresses (segment in the high half, offset in the low half).
// Offset + segment x 16, 20 bits.
std::uint32_t LinearAddress(std::uint32_t segmented);
inline std::uint32_t ParagraphOf(std::uint32_t linear) { return linear >> 4; }
inline std::uint32_t RemainderOf(std::uint32_t linear) { return linear & 0xF; }

// Little-endian values in byte arrays.
inline std::uint16_t LoadLE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreLE16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void StoreLE32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace melotax
