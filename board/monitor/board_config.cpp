/*
 * Turns the debugger's configuration text into the RAM regions the board is built with.
 * parseDebuggerConfig copies what the shared parser found into a DebuggerConfig, and ramRegionsFor
 * reduces its virtual ranges to sorted physical regions that neither overlap nor touch.
 */
#include "board/monitor/board_config.h"

#include <algorithm>

#include "link/config_grammar.h"

#include "board/monitor/monitor_space.h"

namespace board {

DebuggerConfig parseDebuggerConfig(std::string_view text)
{
    // The debugger's own reader of the file, so that both read it alike.
    melotax::ConfigValues values;
    std::string firstFault;
    // The callback only notes the first bad line; the throw waits until the parser has returned.
    melotax::ParseConfigText(text, values, melotax::ReadConfigHexNumber,
                             [&](unsigned lineNumber, std::string_view line) {
                                 if (firstFault.empty())
                                     firstFault = "malformed line " + std::to_string(lineNumber) + ": " + std::string(line);
                             });
    if (!firstFault.empty())
        throw ConfigError(firstFault);
    DebuggerConfig config;
    for (int i = 0; i < values.map.count(); ++i)
        config.map.push_back({values.map.range(i).start, values.map.range(i).end});
    config.initPc = values.initPc;
    config.initSp = values.initSp;
    config.basePio = values.basePio;
    return config;
}

std::vector<RamRegion> ramRegionsFor(const DebuggerConfig& config)
{
    constexpr uint64_t kKseg0 = 0x80000000;
    constexpr uint64_t kKseg2 = 0xC0000000;
    constexpr uint64_t kWindow = 0x20000000;
    constexpr uint64_t kRamLimit = MonitorSpace::kPhysicalBase;

    // Physical [first, last) pieces of the kseg0/kseg1 windows.
    std::vector<std::pair<uint64_t, uint64_t>> pieces;
    for (const MapRange& range : config.map) {
        const uint64_t first = std::max<uint64_t>(range.start, kKseg0);
        // end is inclusive, and adding 1 in 64 bits keeps 0xFFFFFFFF from wrapping to 0.
        const uint64_t last = std::min<uint64_t>(uint64_t(range.end) + 1, kKseg2);
        // A range across both windows is split: 0x9FFFF000 to 0xA0000FFF gives [0x1FFFF000,
        // 0x20000000) and [0, 0x1000), before the cut at kRamLimit.
        for (uint64_t window = kKseg0; window < kKseg2; window += kWindow) {
            const uint64_t from = std::max(first, window);
            const uint64_t to = std::min({last, window + kWindow});
            if (from < to)
                pieces.push_back({from - window, std::min(to - window, kRamLimit)});
        }
    }
    std::sort(pieces.begin(), pieces.end());

    std::vector<RamRegion> regions;
    uint64_t regionEnd = 0;
    for (const auto& [from, to] : pieces) {
        // Pieces at or above kRamLimit came out empty or reversed from the cut.
        if (from >= to)
            continue;
        // Sorting lets one pass merge: [0, 0x400000) and [0x400000, 0x800000) touch and become one
        // region.
        if (!regions.empty() && from <= regionEnd) {
            regionEnd = std::max(regionEnd, to);
            regions.back().size = uint32_t(regionEnd - regions.back().base);
        } else {
            regions.push_back({uint32_t(from), uint32_t(to - from)});
            regionEnd = to;
        }
    }
    if (regions.empty())
        regions.push_back({0, kDefaultRamSize});
    return regions;
}

}  // namespace board
