// The slow paths of data access (translation, watchpoints, bus errors, and
// filling the host-page tables) and the memory instructions' table slots.
#include "board/cpu/memory_ops.h"

namespace board {

namespace {

bool watchHit(const CpuCore& c, uint32_t paddr, bool write) {
    const uint64_t lo = c.cp0reg[cp0::WatchLo];
    if (!(lo & (write ? 1 : 2))) return false;
    return ((paddr ^ lo) & 0xFFFFFFF8u) == 0 && (c.cp0reg[cp0::WatchHi] & 0xF) == 0;
}

}  // namespace

bool CpuCore::loadSlow(uint64_t vaddr, unsigned size, uint64_t& value) {
    if (vaddr & (size - 1)) {
        raiseAddress(ExcCode::AdEL, vaddr, false);
        return false;
    }
    uint32_t paddr = 0;
    if (!mapAddress(vaddr, Access::Load, paddr)) return false;
    const bool watching = cp0reg[cp0::WatchLo] & 3;
    if (watching && watchHit(*this, paddr, false) && !(cp0reg[cp0::Status] & status::EXL)) {
        raise(ExcCode::Watch);
        return false;
    }
    if (!mem.load(paddr, size, value)) {
        raise(ExcCode::DBE);
        return false;
    }
    if (!watching) rememberPage(loadPages_, vaddr, mem.hostPage(paddr));
    return true;
}

bool CpuCore::storeSlow(uint64_t vaddr, unsigned size, uint64_t value) {
    if (vaddr & (size - 1)) {
        raiseAddress(ExcCode::AdES, vaddr, false);
        return false;
    }
    uint32_t paddr = 0;
    if (!mapAddress(vaddr, Access::Store, paddr)) return false;
    const bool watching = cp0reg[cp0::WatchLo] & 3;
    if (watching && watchHit(*this, paddr, true) && !(cp0reg[cp0::Status] & status::EXL)) {
        raise(ExcCode::Watch);
        return false;
    }
    if (!mem.store(paddr, size, value)) {
        raise(ExcCode::DBE);
        return false;
    }
    // Pages holding decoded code keep going through the memory's write
    // path, which invalidates the decoded words.
    if (!watching && !mem.codePage(paddr)) rememberPage(storePages_, vaddr, mem.hostPage(paddr));
    return true;
}

void addMemoryOps(OpcodeTables& t) {
    using namespace ops;
    BOARD_MEMORY_OPS(BOARD_PLACE_OP)
}

}  // namespace board
