/*
 * Converts between numbers and hexadecimal digits, working from the highest nibble down. The
 * writers pass shifted values straight to HexDigitChar, which masks off everything above the low
 * four bits.
 */
#include "isa/hex_text.h"

namespace melotax {

char HexDigitChar(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

int HexCharValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Stopping at shift 0 keeps one digit for zero; 0x1A0 starts at shift 8.
void FormatHexShort(std::string& out, std::uint32_t value) {
  int shift = 28;
  while (shift > 0 && (value >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += HexDigitChar(value >> shift);
}

// Higher digits are dropped: 0x12345 with 4 digits gives "2345".
void FormatHexFixed(std::string& out, std::uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += HexDigitChar(value >> shift);
}

void FormatHex16(char* text, std::uint16_t value) {
  for (int i = 0; i < 4; ++i) text[i] = HexDigitChar(value >> (12 - 4 * i));
  text[4] = '\0';
}

}  // namespace melotax
