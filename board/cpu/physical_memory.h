// Physical memory of the simulated board: RAM regions placed at physical
// addresses, accessed in the CPU's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace board {

struct RamRegion {
    uint32_t base = 0;  // physical address of the first byte
    uint32_t size = 0;  // bytes
};

class PhysicalMemory {
public:
    explicit PhysicalMemory(bool bigEndian = true);
    ~PhysicalMemory();
    PhysicalMemory(const PhysicalMemory&) = delete;
    PhysicalMemory& operator=(const PhysicalMemory&) = delete;

    // Adds a zero-filled RAM region. Throws std::invalid_argument when it is
    // empty, wraps past 4 GB or overlaps a region already present.
    void addRegion(uint32_t base, uint32_t size);
    void addRegion(const RamRegion& region) { addRegion(region.base, region.size); }
    const std::vector<RamRegion>& regions() const { return regionList_; }

    bool bigEndian() const { return bigEndian_; }
    void setBigEndian(bool bigEndian) { bigEndian_ = bigEndian; }

    // True when every byte of [paddr, paddr + size) lies in one region.
    bool mapped(uint32_t paddr, uint32_t size = 1) const;

    // Checked access: false (and nothing read or written) when the access is
    // not wholly inside one region. `size` is 1, 2, 4 or 8; values are in the
    // CPU's byte order and zero-extended.
    bool load(uint32_t paddr, unsigned size, uint64_t& value) const;
    bool store(uint32_t paddr, unsigned size, uint64_t value);

    // Convenience access for tools: unmapped reads give all ones, unmapped
    // writes are dropped (the return value tells).
    uint8_t read8(uint32_t paddr) const;
    uint16_t read16(uint32_t paddr) const;
    uint32_t read32(uint32_t paddr) const;
    uint64_t read64(uint32_t paddr) const;
    bool write8(uint32_t paddr, uint8_t value);
    bool write16(uint32_t paddr, uint16_t value);
    bool write32(uint32_t paddr, uint32_t value);
    bool write64(uint32_t paddr, uint64_t value);

    // Byte blocks in address order. Unmapped bytes read as 0xFF and are not
    // written; the result is true when every byte was mapped.
    bool readBlock(uint32_t paddr, void* out, size_t length) const;
    bool writeBlock(uint32_t paddr, const void* data, size_t length);

    // Decoded-instruction invalidation. The CPU marks each page it decodes
    // code from; every write touching a marked page calls the observer with
    // the written range.
    static constexpr uint32_t kCodePageShift = 12;
    void markCodePage(uint32_t paddr);
    bool codePage(uint32_t paddr) const;

    // The host bytes of the whole page (of 1 << kCodePageShift bytes) that
    // holds paddr, or nullptr when the page is not wholly inside one region.
    // The bytes are in the CPU's byte order. Writing through the pointer
    // bypasses code invalidation: the CPU writes only to pages that are not
    // code pages, and forgets its pointers when it marks one.
    uint8_t* hostPage(uint32_t paddr) const;
    void setCodeWriteObserver(std::function<void(uint32_t paddr, uint32_t length)> observer);

private:
    struct Region;
    Region* find(uint32_t paddr, uint32_t size) const;
    // Bytes from an unmapped paddr to the next region, at most `length`.
    size_t gapLength(uint32_t paddr, size_t length) const;
    void noteWrite(Region& region, uint32_t offset, size_t length);

    bool bigEndian_;
    std::vector<RamRegion> regionList_;
    std::vector<std::unique_ptr<Region>> regions_;
    mutable Region* lastHit_ = nullptr;
    std::function<void(uint32_t, uint32_t)> codeWriteObserver_;
};

}  // namespace board
