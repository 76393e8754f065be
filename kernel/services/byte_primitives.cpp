/*
 * Small helpers for NUL-terminated text, raw blocks, interleaved screen cells and segmented
 * addresses, which leave buffer sizes to the caller.
 */
#include "kernel/services/byte_primitives.h"

#include <cctype>
#include <cstring>

namespace melotax {

int StrCompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const auto ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    // Without this, 0x83 0x61 and 0x83 0x41 would compare equal, as their second bytes look like a
    // and A. The a[1] test keeps a lead byte at the end of a text from stepping over its NUL.
    if (IsLeadByte(ca) && ca == cb && a[1] != '\0') {
      ++a, ++b;
      if (*a != *b) return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
      continue;
    }
    const int ua = std::toupper(ca), ub = std::toupper(cb);
    if (ua != ub || ca == 0) return ua - ub;
  }
}

std::size_t StrLength(const char* text) { return std::strlen(text); }

char* StrAppend(char* destination, const char* source) { return std::strcat(destination, source); }

void CopyBytes(const void* source, void* destination, std::size_t count) {
  if (count > 0) std::memmove(destination, source, count);
}

void FillBytes(void* destination, std::uint8_t value, std::size_t count) {
  if (count > 0) std::memset(destination, value, count);
}

void FillCellPlane(std::uint8_t* plane, std::uint8_t value, std::size_t cells) {
  // Three cells write offsets 0, 2 and 4 and leave the other byte of each pair alone.
  for (std::size_t i = 0; i < cells; ++i) plane[2 * i] = value;
}

void CopyToCellPlane(std::uint8_t* plane, const std::uint8_t* bytes, std::size_t cells) {
  for (std::size_t i = 0; i < cells; ++i) plane[2 * i] = bytes[i];
}

void CopyFromCellPlane(std::uint8_t* bytes, const std::uint8_t* plane, std::size_t cells) {
  for (std::size_t i = 0; i < cells; ++i) bytes[i] = plane[2 * i];
}

std::uint32_t LinearAddress(std::uint32_t segmented) {
  // Segment 0x1234 with offset 5 gives 0x12345; segment 0xFFFF with offset 0x10 passes 20 bits and
  // wraps to 0.
  return (((segmented >> 16) << 4) + (segmented & 0xFFFF)) & 0xFFFFF;
}

}  // namespace melotax
