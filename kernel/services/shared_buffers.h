// Text buffers shared across the kernel and the GUI.
#pragma once

#include <cstddef>
#include <string_view>

namespace melotax {

// The start-up option text, reused afterwards for text handed to core commands.
inline constexpr std::size_t kOptionLineSize = 8192;
extern char OptionLine[kOptionLineSize];
// OptionLine = text, cut to fit.
void SetOptionLine(std::string_view text);

// The one shared transfer buffer.
inline constexpr std::size_t kFileBufferSize = 4096;
extern char FileBuffer[kFileBufferSize];

}  // namespace melotax
