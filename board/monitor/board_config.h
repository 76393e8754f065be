// The board's RAM, read from the debugger's own configuration file
// (VKDVR4300X.CFG): the board takes its MAP ranges as the memory it has.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/cpu/physical_memory.h"

namespace board {

struct MapRange {
    uint32_t start = 0;
    uint32_t end = 0;  // inclusive
};

struct DebuggerConfig {
    std::vector<MapRange> map;  // empty: the whole address space
    std::optional<uint32_t> initPc;
    std::optional<uint32_t> initSp;
    std::optional<uint32_t> basePio;
};

struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the file's text; a malformed line throws ConfigError naming it.
DebuggerConfig parseDebuggerConfig(std::string_view text);

// The physical RAM behind the kseg0 and kseg1 parts of the MAP ranges (both
// windows alias the same memory), below the monitor's ROM. Without such
// ranges the board has 8 MB at physical 0.
std::vector<RamRegion> ramRegionsFor(const DebuggerConfig& config);

constexpr uint32_t kDefaultRamSize = 8u << 20;

}  // namespace board
