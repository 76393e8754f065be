#include "board_config.h"

#include <algorithm>
#include <cctype>

#include "monitor_space.h"

namespace board {

namespace {

constexpr size_t kMaxRanges = 20;
constexpr size_t kMaxLineLength = 127;

enum class Key { Map, InitPc, InitSp, BasePio, FlashMem };

struct KeyName {
    const char* name;
    Key key;
};

// Matched in this order, as prefixes, whatever the case.
constexpr KeyName kKeys[] = {
    {"MAP", Key::Map}, {"INIT_PC", Key::InitPc}, {"INIT_SP", Key::InitSp},
    {"BASE_PIO", Key::BasePio}, {"FLASH_MEM", Key::FlashMem},
};

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Blanks, TABs and the full-width blank (0x81 0x40).
std::string_view skipBlanks(std::string_view text)
{
    for (;;) {
        if (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
            text.remove_prefix(1);
        else if (text.size() >= 2 && uint8_t(text[0]) == 0x81 && uint8_t(text[1]) == 0x40)
            text.remove_prefix(2);
        else
            return text;
    }
}

// A hexadecimal number, with or without a 0x prefix, filling the whole text.
std::optional<uint32_t> parseNumber(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                       : std::toupper(c) - 'A' + 10;
        value = value << 4 | uint32_t(digit);
    }
    return value;
}

// The value ends at a control character, a blank or ';'.
std::string_view valueText(std::string_view text)
{
    text = skipBlanks(text);
    size_t end = 0;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ' && text[end] != ';')
        ++end;
    return text.substr(0, end);
}

// Applies one line's key; false when the value is malformed.
bool applyEntry(DebuggerConfig& config, Key key, std::string_view value)
{
    switch (key) {
    case Key::Map: {
        const size_t comma = value.find(',');
        if (comma == std::string_view::npos)
            return false;
        const auto start = parseNumber(value.substr(0, comma));
        const auto end = parseNumber(value.substr(comma + 1));
        if (!start || !end || *start > *end || config.map.size() == kMaxRanges)
            return false;
        config.map.push_back({*start, *end});
        return true;
    }
    case Key::InitPc:
    case Key::InitSp:
    case Key::BasePio: {
        const auto number = parseNumber(value);
        if (!number)
            return false;
        (key == Key::InitPc ? config.initPc : key == Key::InitSp ? config.initSp : config.basePio) = *number;
        return true;
    }
    case Key::FlashMem:
        return false;
    }
    return false;
}

}  // namespace

DebuggerConfig parseDebuggerConfig(std::string_view text)
{
    DebuggerConfig config;
    unsigned lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t lineEnd = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd);
        if (text.starts_with("\r\n"))
            text.remove_prefix(2);
        else if (!text.empty())
            text.remove_prefix(1);

        const size_t endOfFile = line.find('\x1a');
        const bool last = endOfFile != std::string_view::npos;
        line = line.substr(0, endOfFile);

        const std::string_view content = skipBlanks(line);
        const auto malformed = [&] {
            return ConfigError("malformed line " + std::to_string(lineNumber) + ": " + std::string(line));
        };
        if (!content.empty() && content[0] != ';') {
            if (line.size() > kMaxLineLength)
                throw malformed();
            const KeyName* found = nullptr;
            for (const KeyName& key : kKeys) {
                if (startsWithIgnoringCase(content, key.name)) {
                    found = &key;
                    break;
                }
            }
            if (!found || !applyEntry(config, found->key, valueText(content.substr(std::string_view(found->name).size()))))
                throw malformed();
        }
        if (last)
            break;
    }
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
        const uint64_t last = std::min<uint64_t>(uint64_t(range.end) + 1, kKseg2);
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
        if (from >= to)
            continue;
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
