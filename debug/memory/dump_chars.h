// The character column of memory dumps: printable bytes as themselves,
// Shift-JIS pairs kept whole, everything else as '.'.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

bool IsShiftJisLead(std::uint8_t byte);
bool IsShiftJisTrail(std::uint8_t byte);

class DumpChars {
 public:
  // Appends one byte's character (a pending lead byte shows '.' until its
  // trail byte comes).
  void Put(std::uint8_t byte);
  // The bytes of a value, most significant first.
  void PutValue(std::uint32_t value, int bytes);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::uint8_t pendingLead_ = 0;
};

// The characters of a value's bytes, most significant first (a fresh column).
std::string DumpCharsOf(std::uint32_t value, int bytes);

}  // namespace melotax
