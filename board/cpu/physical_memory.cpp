/*
 * Backs simulated physical addresses with one host byte vector per region and turns each access
 * into a region lookup plus an offset. Single accesses go through find() and then assemble() or
 * scatter(), while block copies walk from region to region and step over the gaps. Stores and
 * block writes change the bytes first and then call noteWrite(), which tells the observer when a
 * page marked as code was touched. Even const reads update the shared lastHit_, so calls from
 * several threads need outside locking.
 */
#include "board/cpu/physical_memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace board {

// The vectors get their size in addRegion() and are not resized afterwards, so pointers into bytes
// stay valid as long as the PhysicalMemory object lives.
struct PhysicalMemory::Region {
    uint32_t base;
    uint32_t size;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> codePages;  // one flag per page holding decoded code

    bool contains(uint32_t paddr, uint32_t length) const {
        // The order of the tests keeps the unsigned subtractions from wrapping, and no end address
        // is computed that could overflow. With base 0x1000 and size 0x1000, four bytes at 0x1FFE
        // fail because only 2 remain.
        return paddr >= base && paddr - base <= size && length <= size - (paddr - base);
    }
};

namespace {

// The bytes 12 34 give 0x1234 in big-endian order and 0x3412 otherwise; unused upper bits stay
// zero.
uint64_t assemble(const uint8_t* p, unsigned size, bool bigEndian) {
    uint64_t value = 0;
    if (bigEndian) {
        for (unsigned i = 0; i < size; ++i) value = value << 8 | p[i];
    } else {
        for (unsigned i = size; i-- > 0;) value = value << 8 | p[i];
    }
    return value;
}

// Walks from the least significant byte upward and drops value bits beyond size bytes: 0x1234 with
// size 2 is laid out as 12 34 in big-endian order.
void scatter(uint8_t* p, unsigned size, uint64_t value, bool bigEndian) {
    for (unsigned i = 0; i < size; ++i) {
        const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
        p[bigEndian ? size - 1 - i : i] = byte;
    }
}

}  // namespace

PhysicalMemory::PhysicalMemory(bool bigEndian) : bigEndian_(bigEndian) {}
// Defined here because destroying the unique_ptr elements needs the complete Region type, which
// the header only declares.
PhysicalMemory::~PhysicalMemory() = default;

void PhysicalMemory::addRegion(uint32_t base, uint32_t size) {
    if (size == 0) throw std::invalid_argument("RAM region is empty");
    // The sum is taken in 64 bits so that it cannot wrap; a region ending exactly at 4 GB is
    // allowed.
    if (uint64_t(base) + size > (uint64_t(1) << 32))
        throw std::invalid_argument("RAM region runs past the physical address space");
    for (const RamRegion& r : regionList_) {
        // Half-open ranges are compared, so regions that merely touch are accepted.
        if (uint64_t(base) < uint64_t(r.base) + r.size && uint64_t(r.base) < uint64_t(base) + size)
            throw std::invalid_argument("RAM regions overlap");
    }
    auto region = std::make_unique<Region>();
    region->base = base;
    region->size = size;
    region->bytes.assign(size, 0);
    // Rounds up so that a partial last page has a flag too: a size of 0x1001 needs two.
    region->codePages.assign((size_t(size) + ((size_t(1) << kCodePageShift) - 1)) >> kCodePageShift, 0);
    // Each Region has its own allocation, so growing this vector does not move the regions.
    regions_.push_back(std::move(region));
    regionList_.push_back({base, size});
    lastHit_ = nullptr;
}

PhysicalMemory::Region* PhysicalMemory::find(uint32_t paddr, uint32_t size) const {
    // Regions never overlap, so a hit in the remembered region is the only possible match and the
    // scan can be skipped.
    if (lastHit_ && lastHit_->contains(paddr, size)) return lastHit_;
    for (const auto& r : regions_) {
        if (r->contains(paddr, size)) {
            lastHit_ = r.get();
            return r.get();
        }
    }
    return nullptr;
}

bool PhysicalMemory::mapped(uint32_t paddr, uint32_t size) const {
    return find(paddr, size) != nullptr;
}

uint8_t* PhysicalMemory::hostPage(uint32_t paddr) const {
    const uint32_t page = paddr & ~((uint32_t(1) << kCodePageShift) - 1);
    // Asks for the whole page, so a region covering just part of it yields nullptr. With 4 KB
    // pages, paddr 0x12345 looks up 0x12000.
    Region* r = find(page, uint32_t(1) << kCodePageShift);
    return r ? r->bytes.data() + (page - r->base) : nullptr;
}

void PhysicalMemory::noteWrite(Region& region, uint32_t offset, size_t length) {
    // An empty write must stop here, since length - 1 would wrap below.
    if (length == 0) return;
    const size_t first = offset >> kCodePageShift;
    const size_t last = (offset + length - 1) >> kCodePageShift;
    for (size_t page = first; page <= last; ++page) {
        if (region.codePages[page] && codeWriteObserver_) {
            // The observer gets the complete written range, so one call is enough even if several
            // marked pages are touched.
            codeWriteObserver_(region.base + offset, static_cast<uint32_t>(length));
            return;
        }
    }
}

void PhysicalMemory::markCodePage(uint32_t paddr) {
    // An unmapped address is ignored. Nothing in this class clears a flag, so later writes to the
    // page keep reaching the observer.
    if (Region* r = find(paddr, 1)) r->codePages[(paddr - r->base) >> kCodePageShift] = 1;
}

bool PhysicalMemory::codePage(uint32_t paddr) const {
    const uint32_t page = paddr & ~((uint32_t(1) << kCodePageShift) - 1);
    const Region* r = find(page, 1);
    return r && r->codePages[(page - r->base) >> kCodePageShift];
}

void PhysicalMemory::setCodeWriteObserver(std::function<void(uint32_t, uint32_t)> observer) {
    codeWriteObserver_ = std::move(observer);
}

bool PhysicalMemory::load(uint32_t paddr, unsigned size, uint64_t& value) const {
    const Region* r = find(paddr, size);
    // value is left untouched on failure, which is why callers that use it regardless must
    // initialise it.
    if (!r) return false;
    value = assemble(r->bytes.data() + (paddr - r->base), size, bigEndian_);
    return true;
}

bool PhysicalMemory::store(uint32_t paddr, unsigned size, uint64_t value) {
    Region* r = find(paddr, size);
    if (!r) return false;
    const uint32_t offset = paddr - r->base;
    scatter(r->bytes.data() + offset, size, value, bigEndian_);
    // Runs after the bytes have changed, so an observer that reads the range sees the new
    // contents.
    noteWrite(*r, offset, size);
    return true;
}

uint8_t PhysicalMemory::read8(uint32_t paddr) const {
    uint64_t v = 0;
    // The fill value can also be real data; use load() or mapped() where the difference matters.
    return load(paddr, 1, v) ? static_cast<uint8_t>(v) : 0xFF;
}
uint16_t PhysicalMemory::read16(uint32_t paddr) const {
    uint64_t v = 0;
    return load(paddr, 2, v) ? static_cast<uint16_t>(v) : 0xFFFF;
}
uint32_t PhysicalMemory::read32(uint32_t paddr) const {
    uint64_t v = 0;
    return load(paddr, 4, v) ? static_cast<uint32_t>(v) : 0xFFFFFFFFu;
}
uint64_t PhysicalMemory::read64(uint32_t paddr) const {
    uint64_t v = 0;
    return load(paddr, 8, v) ? v : ~uint64_t(0);
}
bool PhysicalMemory::write8(uint32_t paddr, uint8_t value) { return store(paddr, 1, value); }
bool PhysicalMemory::write16(uint32_t paddr, uint16_t value) { return store(paddr, 2, value); }
bool PhysicalMemory::write32(uint32_t paddr, uint32_t value) { return store(paddr, 4, value); }
bool PhysicalMemory::write64(uint32_t paddr, uint64_t value) { return store(paddr, 8, value); }

size_t PhysicalMemory::gapLength(uint32_t paddr, size_t length) const {
    // Computed in 64 bits, because the end of the range may lie beyond the last 32-bit address.
    uint64_t next = uint64_t(paddr) + length;
    for (const RamRegion& r : regionList_)
        if (r.base > paddr && r.base < next) next = r.base;
    return static_cast<size_t>(next - paddr);
}

bool PhysicalMemory::readBlock(uint32_t paddr, void* out, size_t length) const {
    auto* dst = static_cast<uint8_t*>(out);
    bool all = true;
    while (length > 0) {
        // Looks up a single byte, so a block may span adjacent regions, which a single load() may
        // not.
        const Region* r = find(paddr, 1);
        if (!r) {
            const size_t gap = gapLength(paddr, length);
            std::memset(dst, 0xFF, gap);
            dst += gap;
            paddr += static_cast<uint32_t>(gap);
            length -= gap;
            all = false;
            continue;
        }
        // The copy stops at the region's end and the loop looks up what follows: with 0x10 bytes
        // left in the region, a length of 0x30 copies 0x10 first.
        const size_t chunk = std::min<size_t>(length, size_t(r->size) - (paddr - r->base));
        std::memcpy(dst, r->bytes.data() + (paddr - r->base), chunk);
        dst += chunk;
        paddr += static_cast<uint32_t>(chunk);
        length -= chunk;
    }
    return all;
}

bool PhysicalMemory::writeBlock(uint32_t paddr, const void* data, size_t length) {
    auto* src = static_cast<const uint8_t*>(data);
    bool all = true;
    while (length > 0) {
        Region* r = find(paddr, 1);
        if (!r) {
            const size_t gap = gapLength(paddr, length);
            // The source advances over the gap as well, so later bytes still land at their own
            // addresses.
            src += gap;
            paddr += static_cast<uint32_t>(gap);
            length -= gap;
            all = false;
            continue;
        }
        const uint32_t offset = paddr - r->base;
        const size_t chunk = std::min<size_t>(length, size_t(r->size) - offset);
        std::memcpy(r->bytes.data() + offset, src, chunk);
        // Called once per copied chunk, so a block spanning two regions can notify the observer
        // twice.
        noteWrite(*r, offset, chunk);
        src += chunk;
        paddr += static_cast<uint32_t>(chunk);
        length -= chunk;
    }
    return all;
}

}  // namespace board
