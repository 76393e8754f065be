// Values with don't-care digits: the field editor's masked input ("12X4",
// "@10X1") and its text form.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

// Reads a masked value at the parse cursor: hexadecimal digits, or binary
// digits after '@', up to the end, ',', TAB, a blank, '/' or '-'. An 'X' (either
// case) is a don't-care digit: its mask bits are 0 and its value bits 0. The
// mask starts as all ones, so bits above the digits count as given (zero).
// A character that is no digit sets the command error flag (the result is 0).
std::uint32_t ParseMaskedValue(std::uint32_t& mask);

// The n low nibbles of value as text: hexadecimal digits with X for a masked
// nibble when every one of the n mask nibbles is 0 or 0xF; otherwise '@' and
// the 4n low bits as 1, 0 or X.
std::string FormatMaskedValue(std::uint32_t value, std::uint32_t mask, int nibbles);

}  // namespace melotax
