/*
 * Converts between a value with don't-care digits and its text, in which X marks the digits to
 * ignore. A mask bit of 1 means that the value bit counts. Text is hexadecimal, or binary after
 * '@', and the formatter picks binary when a mask splits a nibble.
 */
#include "debug/fields/masked_value.h"

#include "isa/hex_text.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

bool EndsMaskedValue(char c) { return c == '\0' || c == ',' || c == '\t' || c == ' ' || c == '/' || c == '-'; }

}  // namespace

// 1X gives the value 0x10 and the mask 0xFFFFFFF0; @1X0 gives 4 and 0xFFFFFFFD. On failure the
// result is 0, the mask all ones and the cursor unmoved.
std::uint32_t ParseMaskedValue(std::uint32_t& mask) {
  mask = 0xFFFFFFFFu;
  if (ErrorFlag) return 0;
  SkipBlanks();
  const char* p = ParseCursor;
  const bool binary = *p == '@';
  if (binary) ++p;
  const unsigned shift = binary ? 1 : 4;
  const std::uint32_t digitMask = binary ? 1u : 0xFu;
  std::uint32_t value = 0;
  // Starting from all ones makes the bits above the typed digits count as zeros that must match.
  std::uint32_t newMask = 0xFFFFFFFFu;
  int digits = 0;
  for (; !EndsMaskedValue(*p); ++p, ++digits) {
    int digit = 0;
    std::uint32_t cared = digitMask;
    if (*p == 'X' || *p == 'x') {
      cared = 0;
    } else {
      digit = HexCharValue(*p);
      if (digit < 0 || (binary && digit > 1)) {
        ErrorFlag = ErrFailed;
        return 0;
      }
    }
    newMask = newMask << shift | cared;
    value = value << shift | static_cast<std::uint32_t>(digit);
  }
  if (digits == 0) {
    ErrorFlag = ErrFailed;
    return 0;
  }
  ParseCursor = const_cast<char*>(p);
  mask = newMask;
  return value;
}

// `nibbles` may be at most 8, the width of the 32-bit shifts. With 2 nibbles, 0x10 under mask 0xF0
// gives 1X, and 0x04 under 0xFD gives @000001X0.
std::string FormatMaskedValue(std::uint32_t value, std::uint32_t mask, int nibbles) {
  bool wholeNibbles = true;
  for (int i = 0; i < nibbles; ++i) {
    const std::uint32_t nibble = mask >> (4 * i) & 0xFu;
    if (nibble != 0 && nibble != 0xFu) wholeNibbles = false;
  }
  std::string text;
  if (wholeNibbles) {
    for (int i = nibbles - 1; i >= 0; --i)
      text += (mask >> (4 * i) & 0xFu) == 0 ? 'X' : HexDigitChar(value >> (4 * i) & 0xFu);
    return text;
  }
  text += '@';
  for (int bit = 4 * nibbles - 1; bit >= 0; --bit)
    text += (mask >> bit & 1u) == 0 ? 'X' : (value >> bit & 1u) != 0 ? '1' : '0';
  return text;
}

}  // namespace melotax
