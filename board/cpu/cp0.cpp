// System control coprocessor: CP0 registers and their write side effects,
// the TLB, address translation, and the CP0 instructions.
#include "board/cpu/cpu_core.h"

namespace board {

namespace {

// Bits software may change by MTC0/DMTC0; zero means read-only.
struct Cp0WriteRule {
    unsigned reg;
    uint64_t mask;
};
// Registers left out, such as BadVAddr and PRId, get mask 0 from writableMask(). Count is absent
// for another reason: writeCp0() handles it before the mask is applied. The masks for Context and
// XContext leave out the low fields that raiseAddress() fills in.
constexpr Cp0WriteRule kWritable[] = {
    {cp0::Index, 0x3F},
    {cp0::EntryLo0, 0x3FFFFFFF},
    {cp0::EntryLo1, 0x3FFFFFFF},
    {cp0::Context, ~uint64_t(0x7FFFFF)},
    {cp0::PageMask, 0x01FFE000},
    {cp0::Wired, 0x3F},
    {cp0::EntryHi, 0xC00000FFFFFFE0FFull},
    {cp0::Compare, 0xFFFFFFFF},
    {cp0::Status, 0xFF57FFFF},
    {cp0::Cause, 0x300},
    {cp0::EPC, ~uint64_t(0)},
    {cp0::Config, 0x0F},
    {cp0::LLAddr, 0xFFFFFFFF},
    {cp0::WatchLo, 0xFFFFFFFB},
    {cp0::WatchHi, 0x0F},
    {cp0::XContext, ~uint64_t(0x1FFFFFFFFull)},
    {cp0::ECC, 0xFF},
    {cp0::TagLo, 0x0FFFFFC0},
    {cp0::TagHi, 0},
    {cp0::ErrorEPC, ~uint64_t(0)},
};

uint64_t writableMask(unsigned reg) {
    for (const auto& rule : kWritable)
        if (rule.reg == reg) return rule.mask;
    return 0;
}

// Registers that hold 32 bits only; reads sign-extend them.
bool isNarrow(unsigned reg) {
    switch (reg) {
    case cp0::EntryLo0: case cp0::EntryLo1: case cp0::Context: case cp0::BadVAddr:
    case cp0::EntryHi: case cp0::EPC: case cp0::XContext: case cp0::ErrorEPC:
        return false;
    default:
        return true;
    }
}

constexpr uint64_t kAddressLimit40 = uint64_t(1) << 40;

// The pointer refers into the searched array, so use it before that entry is rewritten.
struct TlbHit {
    const TlbEntry* entry;
    unsigned index;
};

}  // namespace

// ---------------------------------------------------------------------------
// Registers

uint64_t CpuCore::readCp0(unsigned reg) const {
    reg &= 31;
    switch (reg) {
    // Random and Count are computed from the retired-instruction counter; their slots in cp0reg
    // are not the live values.
    case cp0::Random: return random();
    case cp0::Count: return count();
    default: break;
    }
    // A failed probe leaves 0x80000000 in Index, which reads as 0xFFFFFFFF80000000, so a program
    // can test for it with a sign check.
    return isNarrow(reg) ? sext32(cp0reg[reg]) : cp0reg[reg];
}

// Works in two stages: merge the writable bits into the register, then refresh whatever is derived
// from it. Count and Wired return early because their effect lies in the bias and the epoch.
void CpuCore::writeCp0(unsigned reg, uint64_t value) {
    reg &= 31;
    uint64_t mask = writableMask(reg);
    // In 32-bit kernel addressing EntryHi is a sign-extended 32-bit register.
    if (reg == cp0::EntryHi && !(cp0reg[cp0::Status] & status::KX)) mask |= 0xFFFFFFFF00000000ull;
    switch (reg) {
    case cp0::Count:
        // Stores the difference modulo 2^32, so count() gives the written value back. Writing 100
        // at retired = 5000 stores 100 - 2500, and adding 2500 yields 100.
        countBias = static_cast<uint32_t>(value) - static_cast<uint32_t>(retired >> 1);
        scheduleTimer();
        return;
    case cp0::Wired:
        cp0reg[reg] = value & mask;
        // Random restarts at 31, since random() counts from this epoch.
        randomEpoch = retired;
        return;
    default:
        break;
    }
    cp0reg[reg] = (cp0reg[reg] & ~mask) | (value & mask);
    switch (reg) {
    case cp0::Compare:
        // Writing Compare is how a program acknowledges the timer, so the pending bit must go
        // before the interrupt state is recomputed.
        cp0reg[cp0::Cause] &= ~uint64_t(cause::IPTimer);
        scheduleTimer();
        updateInterrupts();
        break;
    case cp0::Status:
        refreshMode();
        updateInterrupts();
        break;
    case cp0::Cause:
        updateInterrupts();
        break;
    case cp0::EntryHi:
        // The write may have changed the ASID, and cached translations carry no ASID of their own.
        tlbChanged();
        break;
    case cp0::WatchLo:
    case cp0::WatchHi:
        forgetTranslations();  // watched pages must take the checked path
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Translation

namespace {

// Finds the entry mapping vaddr for the given ASID. Compares VPN2 above the
// page size; in 32-bit addressing only bits 31..13 count.
std::optional<TlbHit> tlbLookup(const std::array<TlbEntry, Cpu::kTlbEntries>& tlb, uint64_t vaddr,
                                uint8_t asid, bool wide) {
    for (unsigned i = 0; i < tlb.size(); ++i) {
        const TlbEntry& e = tlb[i];
        // An entry maps a pair of pages, so the ignored bits cover both. Page mask 0 ignores the
        // low 13 bits (two 4 KB pages); 0x6000 ignores the low 15 (two 16 KB pages).
        const uint64_t pageBits = uint64_t(e.pageMask & 0x01FFE000) | 0x1FFF;
        const uint64_t region = wide ? 0xC00000FFFFFFFFFFull : 0xFFFFFFFFull;
        if (((vaddr ^ e.entryHi) & region & ~pageBits) != 0) continue;
        // An entry is global only when both halves have G set; it then matches under any ASID.
        const bool global = e.entryLo0 & e.entryLo1 & 1;
        if (!global && static_cast<uint8_t>(e.entryHi) != asid) continue;
        // The lowest index wins if several entries match.
        return TlbHit{&e, i};
    }
    return std::nullopt;
}

// The half of the pair that maps vaddr: its EntryLo and the physical address.
struct PageHit {
    uint64_t entryLo;
    uint32_t paddr;
};
PageHit pageOf(const TlbEntry& e, uint64_t vaddr) {
    // Half of the pair's span. With page mask 0 this is 0xFFF, and the bit just above it, 0x1000,
    // selects the odd page. So vaddr 0x5234 uses EntryLo1 with offset 0x234, and a frame number of
    // 0x80 there gives 0x80234.
    const uint64_t offsetMask = (uint64_t(e.pageMask & 0x01FFE000) | 0x1FFF) >> 1;
    const uint64_t lo = (vaddr & (offsetMask + 1)) ? e.entryLo1 : e.entryLo0;
    const uint64_t frame = ((lo >> 6) & 0xFFFFF) << 12;
    // For larger pages the low frame bits are dropped, since the offset takes their place.
    return {lo, static_cast<uint32_t>((frame & ~offsetMask) | (vaddr & offsetMask))};
}
// The dirty bit serves as write permission: a store through an entry without it raises Mod.
constexpr uint64_t kLoValid = 2, kLoDirty = 4;

// Mapped addresses still need the TLB, Direct ones already have their physical address, and Error
// means the current mode may not use the address.
enum class Segment { Mapped, Direct, Error };

struct Placement {
    Segment segment;
    uint32_t paddr;  // for Direct
};

}  // namespace

// Where a virtual address lives in the current mode (kernel when `kernel`).
static Placement place(uint64_t vaddr, bool kernel, bool supervisor, bool wide, bool erl) {
    if (!wide) {
        // A 32-bit address must be sign-extended; 0x0000000080000000 is an address error, while
        // 0xFFFFFFFF80000000 is not.
        if (vaddr != sext32(vaddr)) return {Segment::Error, 0};
        const uint32_t v = static_cast<uint32_t>(vaddr);
        if (v < 0x80000000u) {
            // With ERL set the low half bypasses the TLB, so an error handler can reach memory
            // without a mapping.
            if (kernel && erl) return {Segment::Direct, v};
            return {Segment::Mapped, 0};
        }
        if (kernel) {
            // This segment and the next are two windows on the same memory: 0x80001000 and
            // 0xA0001000 both give 0x1000.
            if (v < 0xA0000000u) return {Segment::Direct, v - 0x80000000u};
            if (v < 0xC0000000u) return {Segment::Direct, v - 0xA0000000u};
            return {Segment::Mapped, 0};
        }
        if (supervisor && v >= 0xC0000000u && v < 0xE0000000u) return {Segment::Mapped, 0};
        return {Segment::Error, 0};
    }
    const unsigned r = static_cast<unsigned>(vaddr >> 62);
    const uint64_t offset = vaddr & 0x3FFFFFFFFFFFFFFFull;
    if (r == 0) {
        if (vaddr >= kAddressLimit40) return {Segment::Error, 0};
        if (kernel && erl) return {Segment::Direct, static_cast<uint32_t>(vaddr)};
        return {Segment::Mapped, 0};
    }
    if (r == 1) {
        if ((kernel || supervisor) && offset < kAddressLimit40) return {Segment::Mapped, 0};
        return {Segment::Error, 0};
    }
    if (r == 2) {
        // Bits 58..32 must be zero, while bits 61..59 select a cache attribute and are ignored
        // here. So 0x9000000000001000 gives physical 0x1000.
        if (kernel && (vaddr & 0x07FFFFFF00000000ull) == 0)
            return {Segment::Direct, static_cast<uint32_t>(vaddr)};
        return {Segment::Error, 0};
    }
    // r == 3: xkseg, then the compatibility segments at the top.
    if (kernel && offset < kAddressLimit40 - 0x80000000ull) return {Segment::Mapped, 0};
    // The top 2 GB follow the 32-bit rules; passing wide = false limits the recursion to one
    // level.
    if (vaddr >= 0xFFFFFFFF80000000ull) return place(sext32(vaddr), kernel, supervisor, false, erl);
    return {Segment::Error, 0};
}

// On false the exception has already been raised and paddr is not set, so the caller must return
// without changing state. The checks run in a fixed order: segment, matching entry, valid bit,
// then dirty bit for stores.
bool CpuCore::mapAddress(uint64_t vaddr, Access access, uint32_t& paddr) {
    const bool write = access == Access::Store;
    const ExcCode addressError = write ? ExcCode::AdES : ExcCode::AdEL;
    const Placement where = place(vaddr, kernelMode, supervisorMode, wideAddresses,
                                  cp0reg[cp0::Status] & status::ERL);
    if (where.segment == Segment::Error) {
        raiseAddress(addressError, vaddr, false);
        return false;
    }
    if (where.segment == Segment::Direct) {
        paddr = where.paddr;
        return true;
    }
    const ExcCode tlbError = write ? ExcCode::TLBS : ExcCode::TLBL;
    const auto hit = tlbLookup(tlb, vaddr, static_cast<uint8_t>(cp0reg[cp0::EntryHi]), wideAddresses);
    if (!hit) {
        // Only a miss counts as a refill. An entry that matches but is invalid passes false below
        // and so takes the general vector.
        raiseAddress(tlbError, vaddr, true);
        return false;
    }
    const PageHit page = pageOf(*hit->entry, vaddr);
    if (!(page.entryLo & kLoValid)) {
        raiseAddress(tlbError, vaddr, false);
        return false;
    }
    if (write && !(page.entryLo & kLoDirty)) {
        raiseAddress(ExcCode::Mod, vaddr, false);
        return false;
    }
    paddr = page.paddr;
    return true;
}

// Follows the same steps as mapAddress(), but returns empty where that one raises, so it leaves
// CP0 alone. A change to the translation rules has to be made in both.
std::optional<uint32_t> CpuCore::probe(uint64_t vaddr, bool write) const {
    const uint32_t sr = static_cast<uint32_t>(cp0reg[cp0::Status]);
    const bool wide = sr & status::KX;
    const Placement where = place(vaddr, true, false, wide, sr & status::ERL);
    if (where.segment == Segment::Error) return std::nullopt;
    if (where.segment == Segment::Direct) return where.paddr;
    const auto hit = tlbLookup(tlb, vaddr, static_cast<uint8_t>(cp0reg[cp0::EntryHi]), wide);
    if (!hit) return std::nullopt;
    const PageHit page = pageOf(*hit->entry, vaddr);
    if (!(page.entryLo & kLoValid) || (write && !(page.entryLo & kLoDirty))) return std::nullopt;
    return page.paddr;
}

// ---------------------------------------------------------------------------
// Instructions

namespace {

void opMfc0(CpuCore& c, const Decoded& d) {
    REQUIRE_COP0(c);
    c.setReg(d.rt, sext32(c.readCp0(d.rd)));
}
void opDmfc0(CpuCore& c, const Decoded& d) {
    REQUIRE_COP0(c);
    c.setReg(d.rt, c.readCp0(d.rd));
}
void opMtc0(CpuCore& c, const Decoded& d) {
    REQUIRE_COP0(c);
    // Sign extension gives the 64-bit registers a proper kernel address: 0x80001000 is stored in
    // EPC as 0xFFFFFFFF80001000.
    c.writeCp0(d.rd, sext32(c.gpr[d.rt]));
}
void opDmtc0(CpuCore& c, const Decoded& d) {
    REQUIRE_COP0(c);
    c.writeCp0(d.rd, c.gpr[d.rt]);
}

void opTlbr(CpuCore& c, const Decoded&) {
    REQUIRE_COP0(c);
    const TlbEntry& e = c.tlb[c.cp0reg[cp0::Index] & 31];
    // setTlbEntry() can store halves whose G bits differ, so both are reported as their AND, the
    // same test tlbLookup() applies.
    const uint64_t global = e.entryLo0 & e.entryLo1 & 1;
    c.cp0reg[cp0::PageMask] = e.pageMask;
    c.cp0reg[cp0::EntryHi] = e.entryHi & ~uint64_t(e.pageMask);
    c.cp0reg[cp0::EntryLo0] = (e.entryLo0 & ~uint64_t(1)) | global;
    c.cp0reg[cp0::EntryLo1] = (e.entryLo1 & ~uint64_t(1)) | global;
}

void writeTlb(CpuCore& c, unsigned index) {
    // Index holds six bits but there are 32 entries, so the top one is dropped.
    TlbEntry& e = c.tlb[index & 31];
    const uint64_t global = c.cp0reg[cp0::EntryLo0] & c.cp0reg[cp0::EntryLo1] & 1;
    e.pageMask = static_cast<uint32_t>(c.cp0reg[cp0::PageMask]);
    e.entryHi = c.cp0reg[cp0::EntryHi] & ~uint64_t(e.pageMask);
    e.entryLo0 = (c.cp0reg[cp0::EntryLo0] & ~uint64_t(1)) | global;
    e.entryLo1 = (c.cp0reg[cp0::EntryLo1] & ~uint64_t(1)) | global;
    // Cached translations may have come from the entry just replaced.
    c.tlbChanged();
}
void opTlbwi(CpuCore& c, const Decoded&) {
    REQUIRE_COP0(c);
    writeTlb(c, static_cast<unsigned>(c.cp0reg[cp0::Index]));
}
void opTlbwr(CpuCore& c, const Decoded&) {
    REQUIRE_COP0(c);
    writeTlb(c, c.random());
}
void opTlbp(CpuCore& c, const Decoded&) {
    REQUIRE_COP0(c);
    const uint64_t hi = c.cp0reg[cp0::EntryHi];
    const bool wide = c.cp0reg[cp0::Status] & status::KX;
    // Searches with the ASID in EntryHi itself, so a program sets page and ASID there before
    // probing.
    const auto hit = tlbLookup(c.tlb, hi, static_cast<uint8_t>(hi), wide);
    c.cp0reg[cp0::Index] = hit ? hit->index : 0x80000000u;
}

void opEret(CpuCore& c, const Decoded&) {
    REQUIRE_COP0(c);
    uint64_t& sr = c.cp0reg[cp0::Status];
    // ERL is the outer level: when both bits are set, this return clears only ERL, and EXL stays
    // for a second one.
    if (sr & status::ERL) {
        c.pc = c.cp0reg[cp0::ErrorEPC];
        sr &= ~uint64_t(status::ERL);
    } else {
        c.pc = c.cp0reg[cp0::EPC];
        sr &= ~uint64_t(status::EXL);
    }
    // ERET has no delay slot, so both pc and npc move at once and delayPending stays clear.
    c.npc = c.pc + 4;
    // A load-linked sequence that was interrupted must not complete after the return.
    c.llbit = false;
    // Must follow the change to Status, since both calls read it; an interrupt unmasked here is
    // taken before the next instruction.
    c.refreshMode();
    c.updateInterrupts();
}

void opCache(CpuCore& c, const Decoded&) {
    // The board models no caches; the operation only needs the privilege.
    REQUIRE_COP0(c);
}

void opSyscall(CpuCore& c, const Decoded&) { c.raise(ExcCode::Sys); }
void opBreak(CpuCore& c, const Decoded& d) { c.stopAtBreak((d.word >> 6) & 0xFFFFF); }
void opCop0Reserved(CpuCore& c, const Decoded&) {
    // Privilege is tested first, so a program without access gets CpU and not RI.
    REQUIRE_COP0(c);
    c.raise(ExcCode::RI);
}
// The low two opcode bits name the coprocessor: 0x32 and 0x36 both give 2.
void opCopUnusable(CpuCore& c, const Decoded& d) { c.raise(ExcCode::CpU, (d.word >> 26) & 3); }

}  // namespace

void addSystemOps(OpcodeTables& t) {
    // The fills must come first, as the assignments below overwrite single slots and leave the
    // rest reserved.
    t.cop0.fill(&opCop0Reserved);
    t.cop0co.fill(&opCop0Reserved);
    t.cop0[0x00] = &opMfc0;
    t.cop0[0x01] = &opDmfc0;
    t.cop0[0x04] = &opMtc0;
    t.cop0[0x05] = &opDmtc0;
    t.cop0co[0x01] = &opTlbr;
    t.cop0co[0x02] = &opTlbwi;
    t.cop0co[0x06] = &opTlbwr;
    t.cop0co[0x08] = &opTlbp;
    t.cop0co[0x18] = &opEret;
    t.primary[0x2F] = &opCache;
    t.primary[0x12] = &opCopUnusable;  // COP2
    t.primary[0x32] = &opCopUnusable;  // LWC2
    t.primary[0x36] = &opCopUnusable;  // LDC2
    t.primary[0x3A] = &opCopUnusable;  // SWC2
    t.primary[0x3E] = &opCopUnusable;  // SDC2
    t.special[0x0C] = &opSyscall;
    t.special[0x0D] = &opBreak;
}

}  // namespace board
