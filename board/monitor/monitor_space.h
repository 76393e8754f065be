// The monitor's own address space beside the board's RAM: a small ROM holding
// the information block with the version texts, and a work area holding the
// FPU save area. The host reaches both through kseg1; the CPU does not.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace board {

class MonitorSpace {
public:
    static constexpr uint32_t kPhysicalBase = 0x1FC00000;
    static constexpr uint32_t kRomSize = 0x1000;
    static constexpr uint32_t kWorkSize = 0x1000;
    static constexpr uint32_t kSize = kRomSize + kWorkSize;
    static constexpr uint32_t kVirtualBase = 0xA0000000 | kPhysicalBase;  // kseg1

    static constexpr uint32_t kInfoBlockOffset = 0x100;
    static constexpr uint32_t kInfoBlockSize = 128;
    static constexpr uint32_t kFpuAreaOffset = kRomSize;

    // The three texts of the information block: product, ROM version, details.
    MonitorSpace(const std::string& product, const std::string& romVersion,
                 const std::string& details);

    static bool contains(uint32_t paddr) { return paddr - kPhysicalBase < kSize; }
    uint8_t read(uint32_t paddr) const { return bytes_[paddr - kPhysicalBase]; }
    // Writes into the ROM are dropped.
    void write(uint32_t paddr, uint8_t value);

    uint32_t infoBlockAddress() const { return kVirtualBase + kInfoBlockOffset; }
    uint32_t fpuAreaAddress() const { return kVirtualBase + kFpuAreaOffset; }
    uint32_t romStart() const { return kVirtualBase; }
    uint32_t romEnd() const { return kVirtualBase + kRomSize; }  // exclusive
    uint32_t storedRomSum() const { return romSum_; }

private:
    std::array<uint8_t, kSize> bytes_{};
    uint32_t romSum_ = 0;
};

// The ROM checksum: the 32-bit sum of the bytes.
inline uint32_t byteSum(const uint8_t* bytes, uint32_t length, uint32_t sum = 0)
{
    for (uint32_t i = 0; i < length; ++i)
        sum += bytes[i];
    return sum;
}

}  // namespace board
