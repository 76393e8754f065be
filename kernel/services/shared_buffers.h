// Text buffers shared across the kernel and the GUI.
#pragma once

#include <cstddef>

namespace melotax {

// The start-up option text, reused afterwards for text handed to core commands.
inline constexpr std::size_t kOptionLineSize = 8192;
extern char OptionLine[kOptionLineSize];

// The one shared transfer buffer.
inline constexpr std::size_t kFileBufferSize = 4096;
extern char FileBuffer[kFileBufferSize];

}  // namespace melotax
