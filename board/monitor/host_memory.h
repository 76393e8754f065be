// Target memory as the host sees it through the monitor: 32-bit virtual
// addresses translated the way the CPU would (kseg0/kseg1 direct, kuseg and
// kseg2 through the TLB, without exceptions), reaching the board's RAM or the
// monitor's own space. Unmapped bytes read as 0xFF and take no writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace board {

class Cpu;
class PhysicalMemory;
class MonitorSpace;

class HostMemory {
public:
    HostMemory(Cpu& cpu, PhysicalMemory& memory, MonitorSpace& space);

    void read(uint32_t vaddr, uint8_t* out, size_t length) const;
    void write(uint32_t vaddr, const uint8_t* data, size_t length);

    // A unit of 1, 2, 4 or 8 bytes in the target's byte order.
    uint64_t readValue(uint32_t vaddr, unsigned size) const;
    void writeValue(uint32_t vaddr, unsigned size, uint64_t value);

    // Repeats the unit-sized value from start up to end (exclusive); returns
    // the number of 4 KB pieces it went through (the host hears of progress).
    uint64_t fill(uint32_t start, uint32_t end, unsigned unit, uint32_t value);

    // The 32-bit byte sum of [start, end).
    uint32_t sum(uint32_t start, uint32_t end) const;

    bool bigEndian() const;

private:
    // Calls `piece` for each run of bytes that lies in one 4 KB page, with its
    // physical address (empty when unmapped), its offset from the start and
    // its length. Addresses wrap at 4 GB.
    using Piece = std::function<void(std::optional<uint32_t> paddr, uint64_t offset, uint32_t length)>;
    void forEachPiece(uint32_t vaddr, uint64_t length, const Piece& piece) const;

    // Whether any byte of the physical range is RAM or the monitor's space;
    // pieces that are not skip the byte-wise work.
    bool backed(uint32_t paddr, uint32_t length) const;
    void readPhysical(uint32_t paddr, uint8_t* out, uint32_t length) const;
    void writePhysical(uint32_t paddr, const uint8_t* data, uint32_t length);

    Cpu& cpu_;
    PhysicalMemory& memory_;
    MonitorSpace& space_;
};

}  // namespace board
