/*
 * Reads the link's options from a command line into LinkOptions. ParseLinkOptions finds each '-'
 * and asks ReadLinkOptionWord whether the word belongs to the link, then skips the rest of it,
 * passes over a foreign option or stops, depending on the answer. The helpers move the text
 * pointer as they read. ReadLinkOptionWord works on copies of the cursor and the options, so a
 * word it does not take changes neither.
 */
#include "link/link_options.h"

#include <array>
#include <cctype>

namespace melotax {

namespace {

// NUL counts as a word end too, so loops that skip word ends must test for it themselves.
bool IsWordEnd(char ch) { return static_cast<unsigned char>(ch) <= 0x20; }

char Upper(char ch) { return static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); }

// Case-insensitive keyword at p; moves p behind it on success.
bool Match(const char*& p, const char* keyword) {
  // p moves on a full match alone, so a caller can try another keyword from the same place. The
  // keyword must be in capitals.
  const char* q = p;
  for (; *keyword != '\0'; ++keyword, ++q)
    if (Upper(*q) != *keyword) return false;
  p = q;
  return true;
}

void SkipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
}

// A decimal number; '$' introduces a hexadecimal one, '!' a decimal one.
bool ReadNumber(const char*& p, uint32_t& value) {
  uint32_t radix = 10;
  const char* q = p;
  if (*q == '$')
    radix = 16, ++q;
  else if (*q == '!')
    ++q;
  uint64_t result = 0;
  bool any = false;
  for (;; ++q) {
    const char ch = Upper(*q);
    uint32_t digit = 0;
    if (ch >= '0' && ch <= '9')
      digit = static_cast<uint32_t>(ch - '0');
    else if (ch >= 'A' && ch <= 'F')
      digit = static_cast<uint32_t>(ch - 'A' + 10);
    else
      break;
    // A digit too large for the radix ends the number without an error: "12A" gives 12 and leaves
    // p on the 'A'.
    if (digit >= radix) break;
    result = result * radix + digit;
    // Checked after each digit, so result never exceeds 32 bits before the next multiplication and
    // the 64-bit sum cannot overflow.
    if (result > 0xFFFFFFFFu) return false;
    any = true;
  }
  // A lone '$' or '!' has no digits and fails, with p left where it was.
  if (!any) return false;
  value = static_cast<uint32_t>(result);
  p = q;
  return true;
}

bool ReadRate(const char*& p, LinkOptions& options) {
  SkipBlanks(p);
  uint32_t rate = 0;
  if (!ReadNumber(p, rate)) return false;
  const uint32_t value = PortValueOfRate(rate);
  if (value == 0) return false;
  options.portValue = value;
  return true;
}

bool ReadSerialPort(const char*& p, LinkOptions& options) {
  // The result is ignored because the D is optional: COM1 and COMD1 name the same port.
  Match(p, "D");
  SkipBlanks(p);
  if (*p < '1' || *p > '8') return false;
  options.portKind = static_cast<uint32_t>(*p++ - '0');
  const char* afterPort = p;
  SkipBlanks(p);
  if (*p == ':') return ReadRate(++p, options);
  // The rate may be left out: the port keeps the rate it has, and the next
  // option may follow after the blanks.
  p = afterPort;
  // A second digit fails here, so "COM12" is illegal and not port 1.
  return IsWordEnd(*p);
}

bool ReadIsaBoard(const char*& p, LinkOptions& options) {
  // Three hexadecimal digits of the board's I/O address.
  uint32_t value = 0;
  // For "1F0" value goes 1, 31, 496. A shorter number fails at its first non-digit, the NUL
  // included.
  for (int i = 0; i < 3; ++i, ++p) {
    const char ch = Upper(*p);
    if (ch >= '0' && ch <= '9')
      value = value * 16 + static_cast<uint32_t>(ch - '0');
    else if (ch >= 'A' && ch <= 'F')
      value = value * 16 + static_cast<uint32_t>(ch - 'A' + 10);
    else
      return false;
  }
  options.portKind = kPortKindIsa;
  options.portValue = value;
  return true;
}

bool ReadParallelPort(const char*& p, LinkOptions& options) {
  if (*p < '1' || *p > '3') return false;
  options.portKind = kPortKindLpt;
  options.portValue = static_cast<uint32_t>(*p++ - '0');
  return true;
}

LinkOptionWord Result(bool ok) { return ok ? LinkOptionWord::Taken : LinkOptionWord::Illegal; }

}  // namespace

uint32_t PortValueOfRate(uint32_t rate) {
  static constexpr std::array<uint32_t, 4> kRateCodes = {96, 192, 384, 1152};
  static constexpr std::array<uint32_t, 6> kHundreds = {96, 192, 384, 576, 768, 1152};
  // Rates below 4 are codes: 2 gives 384. Others match in hundreds or in full, so 1152 and 115200
  // both give 1152.
  if (rate < kRateCodes.size()) return kRateCodes[rate];
  for (uint32_t hundreds : kHundreds)
    if (rate == hundreds || rate == hundreds * 100) return hundreds;
  return 0;
}

LinkOptionWord ReadLinkOptionWord(const char*& cursor, LinkOptions& options) {
  // The cursor stands on the letter behind the '-'.
  const char* p = cursor + 1;
  LinkOptions read = options;
  bool ok = false;
  switch (Upper(*cursor)) {
    case 'B':
    case 'G':  // -GPS is the same rate option
      // A B or G word that does not match is left to others, whereas a C, I, L or P word that does
      // not match is illegal.
      if (!Match(p, "PS")) return LinkOptionWord::NotLinkOption;
      ok = ReadRate(p, read);
      break;
    case 'C':
      ok = Match(p, "OM") && ReadSerialPort(p, read);
      break;
    case 'I':
      ok = Match(p, "SA:") && ReadIsaBoard(p, read);
      break;
    case 'L':
      if (Match(p, "OG")) {
        // The name after it is the command task's key record file.
        read.byteLog = true;
        SkipBlanks(p);
        while (static_cast<unsigned char>(*p) >= 0x21 && static_cast<unsigned char>(*p) <= 0x7F) ++p;
        ok = true;
      } else {
        ok = Match(p, "PT") && ReadParallelPort(p, read);
      }
      break;
    case 'P':
      ok = Match(p, "CI");
      // Setting these before ok is tested does no harm: read is copied out below on success alone.
      read.portKind = kPortKindPci;
      read.portValue = 0;
      break;
    default:
      return LinkOptionWord::NotLinkOption;
  }
  if (ok) {
    options = read;
    cursor = p;
  }
  return Result(ok);
}

// Returns 0 at the end of the text, 1 at an illegal link option and -1 at text that does not start
// with '-'. Options taken before a stop stay set.
int ParseLinkOptions(const char* text, LinkOptions& options) {
  options = LinkOptions{};
  const char* p = text;
  for (;;) {
    while (*p != '\0' && IsWordEnd(*p)) ++p;
    if (*p == '\0') return 0;
    if (*p != '-') return -1;
    ++p;
    switch (ReadLinkOptionWord(p, options)) {
      case LinkOptionWord::Illegal:
        return 1;
      case LinkOptionWord::Taken:
        while (*p != '\0' && !IsWordEnd(*p)) ++p;
        break;
      case LinkOptionWord::NotLinkOption:
        // Other options may carry blanks (-TAB 8, -SD"..."): skip to the next '-'.
        ++p;
        while (*p != '\0' && *p != '-') ++p;
        break;
    }
  }
}

}  // namespace melotax
