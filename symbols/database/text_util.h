// Byte-text helpers for CP932 names and paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace melotax {

inline bool IsCp932Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Upper-cases ASCII letters, leaving both bytes of double-byte characters alone.
std::string UpperCaseName(std::string_view text);
// The part after the last '\', ':' or '/', never splitting a double-byte character.
std::string_view PathTail(std::string_view path);
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace melotax
