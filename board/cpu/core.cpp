// The interpreter loop: fetch through the decoded-instruction cache, delay
// slots, exceptions and interrupts, and stopping.
#include <cstring>

#include "board/cpu/cpu_core.h"

namespace board {

// Executes the program one instruction at a time: run() alternates between a fast loop over
// already decoded words and step(), which fetches, moves pc and npc on and calls the handler.
// Handlers redirect the flow through pc, npc and delayPending, and report trouble through raise(),
// which either enters a vector or sets stopped for run() to notice. interruptPending and timerAt
// are cached results, so code that changes Status, Cause, Count or Compare has to recompute them.
CpuCore::CpuCore(PhysicalMemory& memory, bool be) : mem(memory), bigEndian(be) {
    mem.setBigEndian(be);
    mem.setCodeWriteObserver([this](uint32_t paddr, uint32_t length) { invalidateCode(paddr, length); });
    powerOn();
}

// The observer captures this, and the memory is only held by reference, so it must be detached
// before the core goes away.
CpuCore::~CpuCore() { mem.setCodeWriteObserver(nullptr); }

void CpuCore::powerOn() {
    gpr.fill(0);
    hi = lo = 0;
    fpr.fill(0);
    fcr31 = 0;
    llbit = false;
    cp0reg.fill(0);
    tlb.fill(TlbEntry{});
    retired = 0;
    countBias = 0;
    randomEpoch = 0;
    cp0reg[cp0::Status] = status::CU0 | status::CU1;
    cp0reg[cp0::PRId] = 0x0B22;
    cp0reg[cp0::Config] = 0x70066460u | (bigEndian ? 0x8000u : 0);
    delayPending = false;
    pc = 0xFFFFFFFFBFC00000ull;
    npc = pc + 4;
    stopped = false;
    // Derived state comes last because it is computed from the registers set above. The decoded
    // pages stay, since they depend on memory contents and not on registers.
    refreshMode();
    scheduleTimer();
    updateInterrupts();
    forgetTranslations();
}

void CpuCore::refreshMode() {
    const uint32_t sr = static_cast<uint32_t>(cp0reg[cp0::Status]);
    const uint32_t ksu = (sr & status::KSU) >> 3;
    // EXL or ERL forces kernel mode whatever KSU says.
    kernelMode = (sr & (status::EXL | status::ERL)) || ksu == 0;
    supervisorMode = !kernelMode && ksu == 1;
    if (kernelMode) wideAddresses = sr & status::KX;
    else if (supervisorMode) wideAddresses = sr & status::SX;
    else wideAddresses = sr & status::UX;
    // Kernel mode may use 64-bit operations even with KX clear; the other modes need their own
    // address-width bit.
    wideOps = kernelMode || wideAddresses;
    forgetTranslations();
}

// ---------------------------------------------------------------------------
// Decoded-instruction cache

void CpuCore::invalidateCode(uint32_t paddr, uint32_t length) {
    const uint32_t first = paddr & ~3u;
    // The end is kept in 64 bits so that a range reaching the top of the 32-bit space does not
    // wrap. A 4-byte write at 0x1002 gives first = 0x1000 and end = 0x1006, which clears the words
    // at 0x1000 and 0x1004.
    const uint64_t end = uint64_t(paddr) + length;
    for (uint64_t a = first; a < end; a += 4) {
        auto it = pages_.find(static_cast<uint32_t>(a) & ~kPageMask);
        if (it != pages_.end()) it->second->slots[(a & kPageMask) >> 2] = Decoded{};
    }
}

// Slow path of the fetch: a misaligned PC, a new virtual page (translate it,
// find or make its decoded page) or a word not decoded yet.
Decoded* CpuCore::fetchSlow() {
    if (pc & 3) {
        raiseAddress(ExcCode::AdEL, pc, false);
        return nullptr;
    }
    const uint64_t vpage = pc >> kPageShift;
    if (vpage != fetchVPage) {
        uint32_t paddr = 0;
        if (!mapAddress(pc, Access::Fetch, paddr)) return nullptr;
        if (!mem.mapped(paddr, 4)) {
            raise(ExcCode::IBE);
            return nullptr;
        }
        const uint32_t base = paddr & ~kPageMask;
        // Pages are keyed by physical address, so virtual aliases share one decoded copy. The map
        // owns them through pointers, which keeps fetchPage valid when the map rehashes.
        auto& page = pages_[base];
        if (!page) {
            page = std::make_unique<DecodedPage>();
            page->base = base;
            mem.markCodePage(base);
            storePages_.fill(HostPage{});  // stores to it must now invalidate
        }
        fetchPage = page.get();
        fetchVPage = vpage;
    }
    const uint32_t index = static_cast<uint32_t>(pc & kPageMask) >> 2;
    Decoded& slot = fetchPage->slots[index];
    if (!slot.fn) {
        uint64_t word = 0;
        if (!mem.load(fetchPage->base + index * 4, 4, word)) {
            raise(ExcCode::IBE);
            return nullptr;
        }
        slot = decodeWord(static_cast<uint32_t>(word));
    }
    return &slot;
}

// ---------------------------------------------------------------------------
// Execution

inline void CpuCore::step() {
    // These must be set before the fetch, because a fetch that faults goes through raise(), which
    // reads curPc and inDelaySlot.
    curPc = pc;
    inDelaySlot = delayPending;
    delayPending = false;
    if (++retired == timerAt) {
        cp0reg[cp0::Cause] |= cause::IPTimer;
        // Count needs 2^32 ticks to match Compare again, at two instructions per tick, hence 2^33.
        timerAt += uint64_t(1) << 33;
        updateInterrupts();
    }
    const Decoded* d = nullptr;
    if (fetchable(pc)) {
        d = &fetchPage->slots[static_cast<uint32_t>(pc & kPageMask) >> 2];
        if (!d->fn) d = nullptr;
    }
    // A null result means fetchSlow() has raised, so pc and npc are already set and must not be
    // advanced.
    if (!d && !(d = fetchSlow())) return;
    // Advancing before the handler runs is what makes delay slots work. For a branch at 0x1000 to
    // 0x2000 the handler sees pc = 0x1004 and npc = 0x1008 and replaces only npc, so 0x1004 still
    // executes before 0x2000.
    pc = npc;
    npc = pc + 4;
    d->fn(*this, *d);
}

StopInfo CpuCore::makeStop(StopInfo::Kind kind) const {
    StopInfo info;
    info.kind = kind;
    info.pc = pc;
    return info;
}

// Runs what it can in the fast loop, and one instruction at a time where
// that stops: timer ticks, interrupts, new pages and words, delay slots left
// over at the end of the budget.
StopInfo CpuCore::run(uint64_t budget, bool single) {
    stopped = false;
    uint64_t executed = 0;
    for (;;) {
        if (executed < budget) {
            executed += runPredecoded(budget - executed);
            if (stopped) return stopInfo;
        }
        // A pending delay slot keeps the loop going past the budget, so a branch is not separated
        // from its slot.
        if (executed >= budget && !delayPending)
            return makeStop(single ? StopInfo::Kind::None : StopInfo::Kind::Budget);
        // Interrupts wait until the delay slot is done, so takeInterrupt() can save a plain resume
        // address.
        if (interruptPending && !delayPending) {
            takeInterrupt();
        } else {
            step();
        }
        // Taking an interrupt also uses one unit of budget, although it does not advance retired.
        ++executed;
        if (stopped) return stopInfo;
    }
}

void CpuCore::updateInterrupts() {
    const uint32_t sr = static_cast<uint32_t>(cp0reg[cp0::Status]);
    const uint32_t cr = static_cast<uint32_t>(cp0reg[cp0::Cause]);
    // The mask bits in Status and the pending bits in Cause share positions 15..8, so one AND
    // pairs them.
    interruptPending = (sr & status::IE) && !(sr & (status::EXL | status::ERL)) &&
                       (sr & cr & cause::IP) != 0;
}

void CpuCore::takeInterrupt() {
    curPc = pc;
    inDelaySlot = false;
    raise(ExcCode::Int);
}

void CpuCore::scheduleTimer() {
    // Count advances once every two instructions; find the instruction at
    // which it next equals Compare.
    const uint32_t delta = static_cast<uint32_t>(cp0reg[cp0::Compare]) - count();
    // Zero means Count equals Compare now, so the next match is a full wrap away.
    const uint64_t ticks = delta ? delta : (uint64_t(1) << 32);
    // With retired = 101 and 3 ticks to go, (50 + 3) * 2 = 106, the first instruction at which
    // Count shows the new value.
    timerAt = ((retired >> 1) + ticks) << 1;
}

uint32_t CpuCore::random() const {
    const uint32_t wired = static_cast<uint32_t>(cp0reg[cp0::Wired]) & 0x3F;
    // Also keeps the span below from reaching zero when Wired is 32 or more.
    if (wired >= 31) return 31;
    const uint32_t span = 32 - wired;
    // Counts down from 31 to Wired and starts over: Wired = 8 gives a span of 24 and the values 31
    // to 8.
    return 31 - static_cast<uint32_t>((retired - randomEpoch) % span);
}

// ---------------------------------------------------------------------------
// Exceptions

void CpuCore::raise(ExcCode code, unsigned coprocessor) {
    const uint32_t sr = static_cast<uint32_t>(cp0reg[cp0::Status]);
    const uint32_t base = (sr & status::BEV) ? 0xBFC00200u : 0x80000000u;
    const bool refill = (code == ExcCode::TLBL || code == ExcCode::TLBS) && pendingRefill_;
    uint32_t offset = 0x180;
    // A TLB miss has its own vector only while EXL is clear. With BEV clear, a 64-bit miss goes to
    // 0x80000080, and the same miss with EXL set goes to 0x80000180.
    if (refill && !(sr & status::EXL)) offset = refillWide_ ? 0x080 : 0x000;
    pendingRefill_ = false;
    const uint32_t vector = base + offset;

    uint64_t& causeReg = cp0reg[cp0::Cause];
    uint64_t c = causeReg & ~uint64_t(cause::ExcMask | cause::CE);
    c |= uint32_t(code) << cause::ExcShift;
    c |= uint64_t(coprocessor & 3) << cause::CEShift;

    if (vectorInstalled && !vectorInstalled(vector)) {
        // Leave the program's state as it was; show the cause only.
        c = inDelaySlot ? (c | cause::BD) : (c & ~uint64_t(cause::BD));
        causeReg = c;
        stopped = true;
        stopInfo.kind = StopInfo::Kind::Exception;
        stopInfo.code = uint32_t(code);
        stopInfo.delaySlot = inDelaySlot;
        // A fault in a delay slot is reported at its branch, so that resuming runs both again.
        stopInfo.pc = inDelaySlot ? curPc - 4 : curPc;
        pc = stopInfo.pc;
        npc = pc + 4;
        delayPending = false;
        return;
    }
    // With EXL already set, EPC and BD keep describing the first exception, which is the one its
    // handler returns from.
    if (!(sr & status::EXL)) {
        cp0reg[cp0::EPC] = inDelaySlot ? curPc - 4 : curPc;
        c = inDelaySlot ? (c | cause::BD) : (c & ~uint64_t(cause::BD));
        cp0reg[cp0::Status] = sr | status::EXL;
    }
    causeReg = c;
    refreshMode();
    updateInterrupts();
    pc = sext32(vector);
    npc = pc + 4;
    delayPending = false;
}

void CpuCore::raiseAddress(ExcCode code, uint64_t vaddr, bool refill) {
    cp0reg[cp0::BadVAddr] = vaddr;
    if (code != ExcCode::AdEL && code != ExcCode::AdES) {
        const uint64_t vpn2 = (vaddr >> 13) & 0x7FFFFFF;
        uint64_t& context = cp0reg[cp0::Context];
        // Replaces only the page-number field and keeps the software's upper bits. For vaddr
        // 0x00403000 the VPN2 is 0x201, which puts 0x2010 in the low part.
        context = (context & ~uint64_t(0x7FFFF0)) | ((vpn2 & 0x7FFFF) << 4);
        uint64_t& xcontext = cp0reg[cp0::XContext];
        xcontext = (xcontext & ~uint64_t(0x1FFFFFFF0ull)) | ((vaddr >> 62) << 31) | (vpn2 << 4);
        uint64_t& entryHi = cp0reg[cp0::EntryHi];
        const uint64_t vpnMask = wideAddresses ? 0xC00000FFFFFFE000ull : 0xFFFFFFFFFFFFE000ull;
        // The ASID byte is kept, so a TLB write made from this EntryHi tags the entry for the
        // running address space.
        entryHi = (vaddr & vpnMask) | (entryHi & 0xFF);
        pendingRefill_ = refill;
        refillWide_ = wideAddresses;
    }
    raise(code);
}

// Unlike raise(), this does not consult vectorInstalled: BREAK ends the run in any case. The PC is
// left on the BREAK, or on its branch, so running on without moving it stops there again.
void CpuCore::stopAtBreak(uint32_t code) {
    uint64_t& c = cp0reg[cp0::Cause];
    c = (c & ~uint64_t(cause::ExcMask | cause::BD)) | (uint32_t(ExcCode::Bp) << cause::ExcShift);
    if (inDelaySlot) c |= cause::BD;
    stopped = true;
    stopInfo.kind = StopInfo::Kind::Break;
    stopInfo.code = code;
    stopInfo.delaySlot = inDelaySlot;
    stopInfo.pc = inDelaySlot ? curPc - 4 : curPc;
    pc = stopInfo.pc;
    npc = pc + 4;
    delayPending = false;
}

}  // namespace board
