/*
 * Gives the host access to target memory by virtual address. Reads, writes, fills and sums all go
 * through forEachPiece, which cuts the range at page boundaries, translates each piece and hands
 * it to a callback with or without a physical address. The callback then uses readPhysical or
 * writePhysical, which choose between the monitor's space and the board's memory. readValue and
 * writeValue add the target's byte order on top of read and write.
 */
#include "board/monitor/host_memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/monitor/byte_order.h"
#include "board/cpu/cpu.h"
#include "board/monitor/monitor_space.h"

namespace board {

namespace {
constexpr uint32_t kPageSize = 0x1000;
}

HostMemory::HostMemory(Cpu& cpu, PhysicalMemory& memory, MonitorSpace& space)
    : cpu_(cpu), memory_(memory), space_(space)
{
}

bool HostMemory::bigEndian() const { return memory_.bigEndian(); }

void HostMemory::forEachPiece(uint32_t vaddr, uint64_t length, const Piece& piece) const
{
    uint64_t done = 0;
    while (done < length) {
        const uint32_t address = uint32_t(vaddr + done);
        // A piece ends at the page boundary because the next page may translate elsewhere: 8 bytes
        // from 0x80000FFC become two pieces of 4.
        const uint32_t pieceLength =
            uint32_t(std::min<uint64_t>(length - done, kPageSize - (address & (kPageSize - 1))));
        // The host may patch code in pages the program keeps clean, so the
        // translation ignores the TLB's dirty bit.
        std::optional<uint32_t> paddr = cpu_.translate(signExtend32(address), false);
        // An address that translates but has nothing behind it is treated like one that does not
        // translate.
        if (paddr && !backed(*paddr, pieceLength))
            paddr.reset();
        piece(paddr, done, pieceLength);
        done += pieceLength;
    }
}

bool HostMemory::backed(uint32_t paddr, uint32_t length) const
{
    if (MonitorSpace::contains(paddr))
        return true;
    const uint64_t end = uint64_t(paddr) + length;
    for (const RamRegion& region : memory_.regions()) {
        // Any overlap is enough, so a piece only partly in RAM still goes to memory_. The end is
        // 64-bit so that a range reaching 4 GB does not wrap.
        if (paddr < uint64_t(region.base) + region.size && region.base < end)
            return true;
    }
    return false;
}

void HostMemory::readPhysical(uint32_t paddr, uint8_t* out, uint32_t length) const
{
    if (MonitorSpace::contains(paddr)) {
        // The piece may run past the end of the monitor's space; those bytes read as 0xFF like
        // other unmapped ones.
        for (uint32_t i = 0; i < length; ++i)
            out[i] = MonitorSpace::contains(paddr + i) ? space_.read(paddr + i) : 0xFF;
        return;
    }
    memory_.readBlock(paddr, out, length);
}

void HostMemory::writePhysical(uint32_t paddr, const uint8_t* data, uint32_t length)
{
    if (MonitorSpace::contains(paddr)) {
        for (uint32_t i = 0; i < length; ++i)
            space_.write(paddr + i, data[i]);
        return;
    }
    memory_.writeBlock(paddr, data, length);
}

void HostMemory::read(uint32_t vaddr, uint8_t* out, size_t length) const
{
    forEachPiece(vaddr, length, [&](std::optional<uint32_t> paddr, uint64_t offset, uint32_t size) {
        if (paddr)
            readPhysical(*paddr, out + offset, size);
        else
            std::memset(out + offset, 0xFF, size);
    });
}

void HostMemory::write(uint32_t vaddr, const uint8_t* data, size_t length)
{
    forEachPiece(vaddr, length, [&](std::optional<uint32_t> paddr, uint64_t offset, uint32_t size) {
        if (paddr)
            writePhysical(*paddr, data + offset, size);
    });
}

uint64_t HostMemory::readValue(uint32_t vaddr, unsigned size) const
{
    // The buffer limits size to 8 bytes here and in writeValue.
    uint8_t bytes[8];
    read(vaddr, bytes, size);
    return loadValue(bytes, size, bigEndian());
}

void HostMemory::writeValue(uint32_t vaddr, unsigned size, uint64_t value)
{
    uint8_t bytes[8];
    storeValue(bytes, size, value, bigEndian());
    write(vaddr, bytes, size);
}

uint64_t HostMemory::fill(uint32_t start, uint32_t end, unsigned unit, uint32_t value)
{
    if (end <= start)
        return 0;
    // One page of the pattern serves every piece: start is unit-aligned and
    // pages are multiples of the unit, so each piece begins on a unit.
    std::vector<uint8_t> pattern(kPageSize);
    for (uint32_t i = 0; i < kPageSize; i += unit)
        storeValue(pattern.data() + i, unit, value, bigEndian());

    uint64_t pieces = 0;
    forEachPiece(start, uint64_t(end) - start, [&](std::optional<uint32_t> paddr, uint64_t, uint32_t size) {
        if (paddr)
            writePhysical(*paddr, pattern.data(), size);
        // Unmapped pieces count too, so the result depends only on the range: 0x80000F00 to
        // 0x80002100 gives 3.
        ++pieces;
    });
    return pieces;
}

uint32_t HostMemory::sum(uint32_t start, uint32_t end) const
{
    if (end <= start)
        return 0;
    uint32_t total = 0;
    std::vector<uint8_t> buffer(kPageSize);
    forEachPiece(start, uint64_t(end) - start, [&](std::optional<uint32_t> paddr, uint64_t, uint32_t size) {
        if (paddr) {
            readPhysical(*paddr, buffer.data(), size);
            total = byteSum(buffer.data(), size, total);
        } else {
            // Adds what read() would have delivered for these bytes, so a sum agrees with the data
            // the host reads back. The total wraps at 32 bits.
            total += 0xFFu * size;
        }
    });
    return total;
}

}  // namespace board
