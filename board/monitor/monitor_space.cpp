/*
 * Builds the monitor's ROM image once, at construction, and afterwards lets writes reach only the
 * work area behind it, so the stored checksum keeps matching the ROM bytes.
 */
#include "board/monitor/monitor_space.h"

#include <algorithm>
#include <cstring>

namespace board {

namespace {
const char kRomBanner[] = "VR4300 board monitor ROM";
}

MonitorSpace::MonitorSpace(const std::string& product, const std::string& romVersion,
                           const std::string& details)
{
    std::memcpy(bytes_.data(), kRomBanner, sizeof kRomBanner);

    // Three NUL-terminated texts one after the other, cut to fit the block.
    uint8_t* block = bytes_.data() + kInfoBlockOffset;
    uint32_t used = 0;
    for (const std::string* text : {&product, &romVersion, &details}) {
        const uint32_t room = kInfoBlockSize - used;
        if (room == 0)
            break;
        // One byte is kept for the NUL: a first text of 127 characters or more fills the block and
        // the others are left out.
        const uint32_t length = std::min<uint32_t>(uint32_t(text->size()), room - 1);
        std::memcpy(block + used, text->data(), length);
        block[used + length] = 0;
        used += length + 1;
    }
    // Must follow the banner and texts, which it covers.
    romSum_ = byteSum(bytes_.data(), kRomSize);
}

void MonitorSpace::write(uint32_t paddr, uint8_t value)
{
    // An address below the base wraps to a large offset and fails the upper bound.
    const uint32_t offset = paddr - kPhysicalBase;
    if (offset >= kRomSize && offset < kSize)
        bytes_[offset] = value;
}

}  // namespace board
