/*
 * Builds the character column of a dump one byte at a time, joining a Shift-JIS lead byte with the
 * trail byte that follows, even when the two arrive in separate calls.
 */
#include "debug/memory/dump_chars.h"

namespace melotax {

namespace {

char Shown(std::uint8_t byte) {
  const bool printable = (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA0 && byte <= 0xDF);
  return printable ? static_cast<char>(byte) : '.';
}

}  // namespace

bool IsShiftJisLead(std::uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool IsShiftJisTrail(std::uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

void DumpChars::Put(std::uint8_t byte) {
  // A valid trail byte replaces the lead's '.' with the whole pair: 82 then A0 leaves both bytes.
  // After any other byte the '.' stays and that byte is judged afresh, perhaps as a new lead.
  if (pendingLead_ != 0) {
    const std::uint8_t lead = pendingLead_;
    pendingLead_ = 0;
    if (IsShiftJisTrail(byte)) {
      text_.back() = static_cast<char>(lead);
      text_.push_back(static_cast<char>(byte));
      return;
    }
  }
  if (IsShiftJisLead(byte)) {
    pendingLead_ = byte;
    text_.push_back('.');
    return;
  }
  text_.push_back(Shown(byte));
}

void DumpChars::PutValue(std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) Put(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::string DumpCharsOf(std::uint32_t value, int bytes) {
  DumpChars chars;
  chars.PutValue(value, bytes);
  return chars.text();
}

}  // namespace melotax
