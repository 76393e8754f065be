/*
 * Defines the shared buffers and fills OptionLine, keeping at most 8191 characters plus the NUL.
 */
#include "kernel/services/shared_buffers.h"

#include <algorithm>
#include <cstring>

namespace melotax {

char OptionLine[kOptionLineSize] = {};
char FileBuffer[kFileBufferSize] = {};

void SetOptionLine(std::string_view text) {
  const std::size_t n = std::min(text.size(), kOptionLineSize - 1);
  // The text may lie inside OptionLine itself, so the copy must tolerate overlap.
  std::memmove(OptionLine, text.data(), n);
  OptionLine[n] = '\0';
}

}  // namespace melotax
