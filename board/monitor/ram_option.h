// The board's RAM as its --ram options give it: a physical base and a size,
// both hexadecimal ("0,800000" is 8 MB at physical 0). Without the option
// the board has kDefaultRam.
#pragma once

#include <string_view>

#include "board/cpu/physical_memory.h"

namespace board {

inline constexpr RamRegion kDefaultRam{0, 8u << 20};

// Throws std::invalid_argument naming what is wrong: not two hexadecimal
// numbers, an empty region, or one that reaches the monitor's own space.
RamRegion parseRamOption(std::string_view text);

}  // namespace board
