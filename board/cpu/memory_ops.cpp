// Loads and stores: aligned, unaligned (left/right), linked, and the FPU's.
#include "board/cpu/cpu_core.h"

namespace board {

namespace {

bool watchHit(const CpuCore& c, uint32_t paddr, bool write) {
    const uint64_t lo = c.cp0reg[cp0::WatchLo];
    if (!(lo & (write ? 1 : 2))) return false;
    return ((paddr ^ lo) & 0xFFFFFFF8u) == 0 && (c.cp0reg[cp0::WatchHi] & 0xF) == 0;
}

}  // namespace

// A 4 KB virtual page maps to one 4 KB physical page whatever the TLB page
// size, so the last translation per access kind serves until the mapping
// changes (forgetTranslations).
bool CpuCore::mapData(uint64_t vaddr, Access access, uint32_t& paddr) {
    PageTranslation& cached = access == Access::Store ? storePage_ : loadPage_;
    const uint64_t vpage = vaddr >> PhysicalMemory::kCodePageShift;
    if (vpage == cached.vpage) {
        paddr = cached.frame | static_cast<uint32_t>(vaddr & 0xFFF);
        return true;
    }
    if (!mapAddress(vaddr, access, paddr)) return false;
    cached = {vpage, paddr & ~0xFFFu};
    return true;
}

bool CpuCore::load(uint64_t vaddr, unsigned size, uint64_t& value) {
    if (vaddr & (size - 1)) {
        raiseAddress(ExcCode::AdEL, vaddr, false);
        return false;
    }
    uint32_t paddr = 0;
    if (!mapData(vaddr, Access::Load, paddr)) return false;
    if ((cp0reg[cp0::WatchLo] & 3) && watchHit(*this, paddr, false) &&
        !(cp0reg[cp0::Status] & status::EXL)) {
        raise(ExcCode::Watch);
        return false;
    }
    if (!mem.load(paddr, size, value)) {
        raise(ExcCode::DBE);
        return false;
    }
    return true;
}

bool CpuCore::store(uint64_t vaddr, unsigned size, uint64_t value) {
    if (vaddr & (size - 1)) {
        raiseAddress(ExcCode::AdES, vaddr, false);
        return false;
    }
    uint32_t paddr = 0;
    if (!mapData(vaddr, Access::Store, paddr)) return false;
    if ((cp0reg[cp0::WatchLo] & 3) && watchHit(*this, paddr, true) &&
        !(cp0reg[cp0::Status] & status::EXL)) {
        raise(ExcCode::Watch);
        return false;
    }
    if (!mem.store(paddr, size, value)) {
        raise(ExcCode::DBE);
        return false;
    }
    return true;
}

namespace {

uint64_t address(const CpuCore& c, const Decoded& d) { return c.gpr[d.rs] + static_cast<int64_t>(d.imm); }

// Aligned loads, one template per width and extension.
template <unsigned Size, bool Signed, bool Wide = false>
void opLoad(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    uint64_t v = 0;
    if (!c.load(address(c, d), Size, v)) return;
    if constexpr (Signed && Size < 8) {
        const unsigned shift = 64 - 8 * Size;
        v = static_cast<uint64_t>(static_cast<int64_t>(v << shift) >> shift);
    }
    c.setReg(d.rt, v);
}

template <unsigned Size, bool Wide = false>
void opStore(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    c.store(address(c, d), Size, c.gpr[d.rt]);
}

// Byte offset of an address inside its aligned unit, counted from the most
// significant end; this lets one formula serve both byte orders.
template <unsigned Size>
unsigned fromMsb(const CpuCore& c, uint64_t vaddr) {
    const unsigned k = static_cast<unsigned>(vaddr & (Size - 1));
    return c.bigEndian ? k : Size - 1 - k;
}

template <unsigned Size>
constexpr uint64_t allOnes() { return Size == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * Size)) - 1; }

// Left part: the unit's bytes from the address to its least significant
// end move to the register's most significant end.
template <unsigned Size>
void opLoadLeft(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    uint64_t unit = 0;
    if (!c.load(vaddr & ~uint64_t(Size - 1), Size, unit)) return;
    const unsigned shift = 8 * fromMsb<Size>(c, vaddr);
    const uint64_t keep = shift ? (uint64_t(1) << shift) - 1 : 0;
    uint64_t v = ((unit << shift) & allOnes<Size>()) | (c.gpr[d.rt] & keep);
    if constexpr (Size == 4) v = sext32(v);
    c.setReg(d.rt, v);
}

template <unsigned Size>
void opLoadRight(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    uint64_t unit = 0;
    if (!c.load(vaddr & ~uint64_t(Size - 1), Size, unit)) return;
    const unsigned shift = 8 * (Size - 1 - fromMsb<Size>(c, vaddr));
    const uint64_t replace = allOnes<Size>() >> shift;
    uint64_t v = (unit >> shift) | (c.gpr[d.rt] & ~replace & allOnes<Size>());
    if constexpr (Size == 4) v = sext32(v);
    c.setReg(d.rt, v);
}

template <unsigned Size>
void opStoreLeft(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    const uint64_t aligned = vaddr & ~uint64_t(Size - 1);
    uint64_t unit = 0;
    if (!c.load(aligned, Size, unit)) return;
    const unsigned shift = 8 * fromMsb<Size>(c, vaddr);
    const uint64_t replace = allOnes<Size>() >> shift;
    const uint64_t reg = c.gpr[d.rt] & allOnes<Size>();
    c.store(aligned, Size, (unit & ~replace) | (reg >> shift));
}

template <unsigned Size>
void opStoreRight(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    const uint64_t aligned = vaddr & ~uint64_t(Size - 1);
    uint64_t unit = 0;
    if (!c.load(aligned, Size, unit)) return;
    const unsigned shift = 8 * (Size - 1 - fromMsb<Size>(c, vaddr));
    const uint64_t replace = (allOnes<Size>() << shift) & allOnes<Size>();
    c.store(aligned, Size, (unit & ~replace) | ((c.gpr[d.rt] << shift) & replace));
}

template <unsigned Size>
void opLoadLinked(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    uint64_t v = 0;
    if (!c.load(vaddr, Size, v)) return;
    uint32_t paddr = 0;
    c.mapAddress(vaddr, Access::Load, paddr);  // cannot fault: the load just succeeded
    c.cp0reg[cp0::LLAddr] = paddr >> 4;
    c.llbit = true;
    c.setReg(d.rt, Size == 4 ? sext32(v) : v);
}

template <unsigned Size>
void opStoreConditional(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    if (c.llbit) {
        if (!c.store(vaddr, Size, c.gpr[d.rt])) return;
    } else {
        // A failing SC still checks the address.
        uint32_t paddr = 0;
        if (vaddr & (Size - 1)) return c.raiseAddress(ExcCode::AdES, vaddr, false);
        if (!c.mapAddress(vaddr, Access::Store, paddr)) return;
    }
    c.setReg(d.rt, c.llbit ? 1 : 0);
    c.llbit = false;
}

void opLwc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    uint64_t v = 0;
    if (c.load(address(c, d), 4, v)) c.setFprS(d.rt, static_cast<uint32_t>(v));
}
void opLdc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    uint64_t v = 0;
    if (c.load(address(c, d), 8, v)) c.setFprD(d.rt, v);
}
void opSwc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    c.store(address(c, d), 4, c.fprS(d.rt));
}
void opSdc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    c.store(address(c, d), 8, c.fprD(d.rt));
}

}  // namespace

void addMemoryOps(OpcodeTables& t) {
    t.primary[0x20] = &opLoad<1, true>;        // LB
    t.primary[0x21] = &opLoad<2, true>;        // LH
    t.primary[0x22] = &opLoadLeft<4>;          // LWL
    t.primary[0x23] = &opLoad<4, true>;        // LW
    t.primary[0x24] = &opLoad<1, false>;       // LBU
    t.primary[0x25] = &opLoad<2, false>;       // LHU
    t.primary[0x26] = &opLoadRight<4>;         // LWR
    t.primary[0x27] = &opLoad<4, false, true>; // LWU
    t.primary[0x28] = &opStore<1>;             // SB
    t.primary[0x29] = &opStore<2>;             // SH
    t.primary[0x2A] = &opStoreLeft<4>;         // SWL
    t.primary[0x2B] = &opStore<4>;             // SW
    t.primary[0x2C] = &opStoreLeft<8>;         // SDL
    t.primary[0x2D] = &opStoreRight<8>;        // SDR
    t.primary[0x2E] = &opStoreRight<4>;        // SWR
    t.primary[0x1A] = &opLoadLeft<8>;          // LDL
    t.primary[0x1B] = &opLoadRight<8>;         // LDR
    t.primary[0x30] = &opLoadLinked<4>;        // LL
    t.primary[0x31] = &opLwc1;
    t.primary[0x34] = &opLoadLinked<8>;        // LLD
    t.primary[0x35] = &opLdc1;
    t.primary[0x37] = &opLoad<8, false, true>; // LD
    t.primary[0x38] = &opStoreConditional<4>;  // SC
    t.primary[0x39] = &opSwc1;
    t.primary[0x3C] = &opStoreConditional<8>;  // SCD
    t.primary[0x3D] = &opSdc1;
    t.primary[0x3F] = &opStore<8, true>;       // SD
}

}  // namespace board
