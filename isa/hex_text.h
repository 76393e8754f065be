// Hexadecimal digits as the disassembler and the listings write and read them.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

// Appends the value in upper-case hexadecimal without leading zeros or prefix ("0" for zero).
void FormatHexShort(std::string& out, std::uint32_t value);

// Writes four upper-case hexadecimal digits and a NUL into text[0..4].
void FormatHex16(char* text, std::uint16_t value);

// Appends exactly `digits` upper-case hexadecimal digits.
void FormatHexFixed(std::string& out, std::uint32_t value, int digits);

// 0-15 for '0'-'9', 'A'-'F' and 'a'-'f'; -1 for any other character.
int HexCharValue(char c);

// The upper-case digit character of a value 0-15.
char HexDigitChar(unsigned value);

}  // namespace melotax
