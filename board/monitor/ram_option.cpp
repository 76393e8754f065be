#include "board/monitor/ram_option.h"

#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "board/monitor/monitor_space.h"

namespace board {

namespace {

uint32_t hexNumber(std::string_view text, std::string_view what)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("the " + std::string(what) + " is not a hexadecimal number");
    return value;
}

}  // namespace

RamRegion parseRamOption(std::string_view text)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        throw std::invalid_argument("a RAM region is BASE,SIZE");
    const RamRegion region{hexNumber(text.substr(0, comma), "base"), hexNumber(text.substr(comma + 1), "size")};
    if (region.size == 0)
        throw std::invalid_argument("the RAM region is empty");
    // The monitor's ROM and work area sit at the top of the low 512 MB, which
    // kseg0 and kseg1 reach; RAM stays below them.
    if (uint64_t(region.base) + region.size > MonitorSpace::kPhysicalBase)
        throw std::invalid_argument("the RAM region reaches the monitor's space at 1fc00000");
    return region;
}

}  // namespace board
