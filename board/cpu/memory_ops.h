// Loads and stores: aligned, unaligned (left/right), linked, and the FPU's.
// The handlers are inline so the interpreter loop can expand them in place.
#pragma once

#include "board/cpu/cpu_core.h"

namespace board::ops {

// The offset is signed and the sum wraps at 64 bits: a base of 0x1000 with imm = -4 gives 0xFFC.
inline uint64_t address(const CpuCore& c, const Decoded& d) { return c.gpr[d.rs] + static_cast<int64_t>(d.imm); }

// Aligned loads, one template per width and extension.
template <unsigned Size, bool Signed, bool Wide = false>
inline void opLoad(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    uint64_t v = 0;
    // A false result means the exception has been raised, as loadSlow() does, so rt must keep its
    // old value.
    if (!c.load(address(c, d), Size, v)) return;
    if constexpr (Signed && Size < 8) {
        // The value's top bit is moved to bit 63 and shifted back arithmetically: for Size = 1,
        // 0x80 moves by 56 and returns as 0xFFFFFFFFFFFFFF80.
        const unsigned shift = 64 - 8 * Size;
        v = static_cast<uint64_t>(static_cast<int64_t>(v << shift) >> shift);
    }
    c.setReg(d.rt, v);
}

template <unsigned Size, bool Wide = false>
inline void opStore(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    c.store(address(c, d), Size, c.gpr[d.rt]);
}

// Byte offset of an address inside its aligned unit, counted from the most
// significant end; this lets one formula serve both byte orders.
template <unsigned Size>
inline unsigned fromMsb(const CpuCore& c, uint64_t vaddr) {
    // For Size = 4 and an address ending in 1, this gives 1 in big-endian order and 2 in
    // little-endian order.
    const unsigned k = static_cast<unsigned>(vaddr & (Size - 1));
    return c.bigEndian ? k : Size - 1 - k;
}

// Size 8 is handled apart because shifting a 64-bit value by 64 is undefined.
template <unsigned Size>
constexpr uint64_t allOnes() { return Size == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * Size)) - 1; }

// Left part: the unit's bytes from the address to its least significant
// end move to the register's most significant end.
template <unsigned Size>
inline void opLoadLeft(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    uint64_t unit = 0;
    // The whole aligned unit is read, so an unaligned address causes no address error here.
    if (!c.load(vaddr & ~uint64_t(Size - 1), Size, unit)) return;
    const unsigned shift = 8 * fromMsb<Size>(c, vaddr);
    const uint64_t keep = shift ? (uint64_t(1) << shift) - 1 : 0;
    // Big-endian example with Size 4 and offset 1: unit 0x11223344 and register 0xAABBCCDD give
    // shift 8, keep 0xFF and the result 0x223344DD.
    uint64_t v = ((unit << shift) & allOnes<Size>()) | (c.gpr[d.rt] & keep);
    if constexpr (Size == 4) v = sext32(v);
    c.setReg(d.rt, v);
}

template <unsigned Size>
inline void opLoadRight(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    uint64_t unit = 0;
    if (!c.load(vaddr & ~uint64_t(Size - 1), Size, unit)) return;
    // The shift is the mirror of opLoadLeft(), so the two together fill a register from an
    // unaligned address. With the same unit, register and offset 1, it is 16 and the result is
    // 0xAABB1122.
    const unsigned shift = 8 * (Size - 1 - fromMsb<Size>(c, vaddr));
    const uint64_t replace = allOnes<Size>() >> shift;
    uint64_t v = (unit >> shift) | (c.gpr[d.rt] & ~replace & allOnes<Size>());
    if constexpr (Size == 4) v = sext32(v);
    c.setReg(d.rt, v);
}

template <unsigned Size>
inline void opStoreLeft(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    const uint64_t aligned = vaddr & ~uint64_t(Size - 1);
    uint64_t unit = 0;
    if (!c.load(aligned, Size, unit)) return;
    const unsigned shift = 8 * fromMsb<Size>(c, vaddr);
    const uint64_t replace = allOnes<Size>() >> shift;
    // The register is cut to Size bytes before the right shift; otherwise its upper half would
    // slide into a 4-byte unit.
    const uint64_t reg = c.gpr[d.rt] & allOnes<Size>();
    // The bytes outside replace are written back as read: offset 1 in big-endian order turns unit
    // 0x11223344 and register 0xAABBCCDD into 0x11AABBCC.
    c.store(aligned, Size, (unit & ~replace) | (reg >> shift));
}

template <unsigned Size>
inline void opStoreRight(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    const uint64_t aligned = vaddr & ~uint64_t(Size - 1);
    uint64_t unit = 0;
    if (!c.load(aligned, Size, unit)) return;
    const unsigned shift = 8 * (Size - 1 - fromMsb<Size>(c, vaddr));
    // The outer mask drops bits shifted beyond a 4-byte unit. For the same example the shift is
    // 16, replace is 0xFFFF0000 and the stored unit is 0xCCDD3344.
    const uint64_t replace = (allOnes<Size>() << shift) & allOnes<Size>();
    c.store(aligned, Size, (unit & ~replace) | ((c.gpr[d.rt] << shift) & replace));
}

template <unsigned Size>
inline void opLoadLinked(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    uint64_t v = 0;
    if (!c.load(vaddr, Size, v)) return;
    uint32_t paddr = 0;
    c.mapAddress(vaddr, Access::Load, paddr);  // cannot fault: the load just succeeded
    c.cp0reg[cp0::LLAddr] = paddr >> 4;
    // The link is set only after the load has succeeded; a faulting load leaves both llbit and
    // LLAddr alone.
    c.llbit = true;
    c.setReg(d.rt, Size == 4 ? sext32(v) : v);
}

template <unsigned Size>
inline void opStoreConditional(CpuCore& c, const Decoded& d) {
    if constexpr (Size == 8) REQUIRE_WIDE(c);
    const uint64_t vaddr = address(c, d);
    if (c.llbit) {
        // If the store faults, rt and llbit stay unchanged.
        if (!c.store(vaddr, Size, c.gpr[d.rt])) return;
    } else {
        // A failing SC still checks the address.
        uint32_t paddr = 0;
        if (vaddr & (Size - 1)) return c.raiseAddress(ExcCode::AdES, vaddr, false);
        if (!c.mapAddress(vaddr, Access::Store, paddr)) return;
    }
    // rt is both the stored value and the result, so it may be overwritten only after the store.
    c.setReg(d.rt, c.llbit ? 1 : 0);
    // Each completed attempt uses up the link: a second one without a new linked load writes 0 to
    // rt and leaves memory alone.
    c.llbit = false;
}

inline void opLwc1(CpuCore& c, const Decoded& d) {
    // The coprocessor check precedes the access, so it takes priority over any memory fault. In
    // these four handlers rt names an FPU register.
    REQUIRE_COP1(c);
    uint64_t v = 0;
    if (c.load(address(c, d), 4, v)) c.setFprS(d.rt, static_cast<uint32_t>(v));
}
inline void opLdc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    uint64_t v = 0;
    if (c.load(address(c, d), 8, v)) c.setFprD(d.rt, v);
}
inline void opSwc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    c.store(address(c, d), 4, c.fprS(d.rt));
}
inline void opSdc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    c.store(address(c, d), 8, c.fprD(d.rt));
}

}  // namespace board::ops
