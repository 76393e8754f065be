// Reads the fields of a received command: 16-bit fields low byte first,
// 32-bit fields as two 16-bit halves, low half first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "board/monitor/monitor.h"

namespace board {

class Monitor::Fields {
public:
    explicit Fields(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint8_t u8() { return position_ < bytes_.size() ? bytes_[position_++] : 0; }
    uint16_t u16()
    {
        const uint16_t low = u8();
        return uint16_t(low | u8() << 8);
    }
    uint32_t u32()
    {
        const uint32_t low = u16();
        return low | uint32_t(u16()) << 16;
    }
    std::span<const uint8_t> rest() const
    {
        return std::span<const uint8_t>(bytes_).subspan(position_);
    }

    // The fields in hex for the trace, the data of a block cut short.
    std::string describe() const
    {
        constexpr size_t kShown = 24;
        std::string text;
        for (size_t i = position_; i < bytes_.size() && i < position_ + kShown; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02x", bytes_[i]);
            text += hex;
        }
        if (bytes_.size() - position_ > kShown)
            text += " ... (" + std::to_string(bytes_.size() - position_) + " bytes)";
        return text;
    }

private:
    const std::vector<uint8_t>& bytes_;
    size_t position_ = 0;
};

}  // namespace board
