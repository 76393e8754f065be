// Integer arithmetic, logic, shifts, multiply/divide, traps, branches and
// jumps. The handlers are inline so the interpreter loop can expand them in
// place; BOARD_INTEGER_OPS lists where each one sits in the opcode tables.
#pragma once

#include "board/cpu/cpu_core.h"

namespace board::ops {

using i64 = int64_t;
using u64 = uint64_t;

inline u64 rs(const CpuCore& c, const Decoded& d) { return c.gpr[d.rs]; }
inline u64 rt(const CpuCore& c, const Decoded& d) { return c.gpr[d.rt]; }
// Sign extension goes the full 64 bits, so an imm of -1 becomes 0xFFFFFFFFFFFFFFFF, and sltu()
// then sees it as the largest unsigned value.
inline u64 simm(const Decoded& d) { return static_cast<u64>(static_cast<i64>(d.imm)); }

// --- ALU, register form (rd = rs op rt) ----------------------------------

template <u64 (*F)(u64, u64), bool Wide = false>
inline void opRegister(CpuCore& c, const Decoded& d) {
    // Wide marks the 64-bit instructions; the check has to come before the register write.
    if constexpr (Wide) REQUIRE_WIDE(c);
    c.setReg(d.rd, F(rs(c, d), rt(c, d)));
}

// The immediate encoding has no rd field, so the result goes to rt. F takes the immediate as its
// second operand: addu() with rs = 5 and imm = -3 gives 2.
template <u64 (*F)(u64, u64), bool Wide = false>
inline void opImmediate(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    c.setReg(d.rt, F(rs(c, d), simm(d)));
}

// MIPS zero-extends the immediates of its logical instructions: 0x8000 must not set the upper 48
// bits, as simm() would.
template <u64 (*F)(u64, u64)>
inline void opImmediateUnsigned(CpuCore& c, const Decoded& d) {
    c.setReg(d.rt, F(rs(c, d), d.uimm()));
}

// The low 32 bits of the sum depend only on the low 32 bits of the operands, so a 64-bit add is
// enough. The result is kept sign-extended from bit 31: 0x7FFFFFFF + 1 gives 0xFFFFFFFF80000000,
// without a trap.
inline u64 addu(u64 a, u64 b) { return sext32(a + b); }
inline u64 subu(u64 a, u64 b) { return sext32(a - b); }
inline u64 daddu(u64 a, u64 b) { return a + b; }
inline u64 dsubu(u64 a, u64 b) { return a - b; }
inline u64 bitAnd(u64 a, u64 b) { return a & b; }
inline u64 bitOr(u64 a, u64 b) { return a | b; }
inline u64 bitXor(u64 a, u64 b) { return a ^ b; }
inline u64 bitNor(u64 a, u64 b) { return ~(a | b); }
// The casts decide the order: for a = ~0 and b = 1, slt() gives 1 (-1 < 1) while sltu() gives 0.
// The bool widens to exactly 0 or 1.
inline u64 slt(u64 a, u64 b) { return static_cast<i64>(a) < static_cast<i64>(b); }
inline u64 sltu(u64 a, u64 b) { return a < b; }

// Trapping add/subtract: Ov exception and no register change on overflow.
template <bool Wide, bool Subtract, bool Immediate>
inline void opOverflowing(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    const u64 b = Immediate ? simm(d) : rt(c, d);
    const unsigned dest = Immediate ? d.rt : d.rd;
    if constexpr (Wide) {
        i64 r = 0;
        // Plain signed overflow is undefined in C++, so the builtin does the arithmetic and
        // reports whether the result fits.
        const bool over = Subtract ? __builtin_sub_overflow(static_cast<i64>(rs(c, d)), static_cast<i64>(b), &r)
                                   : __builtin_add_overflow(static_cast<i64>(rs(c, d)), static_cast<i64>(b), &r);
        if (over) return c.raise(ExcCode::Ov);
        c.setReg(dest, static_cast<u64>(r));
    } else {
        int32_t r = 0;
        // Both operands are cut to 32 bits so that overflow is judged at bit 31: 0x7FFFFFFF + 1
        // raises Ov here, although the 64-bit sum would fit.
        const auto a32 = static_cast<int32_t>(rs(c, d));
        const auto b32 = static_cast<int32_t>(b);
        const bool over = Subtract ? __builtin_sub_overflow(a32, b32, &r) : __builtin_add_overflow(a32, b32, &r);
        if (over) return c.raise(ExcCode::Ov);
        c.setReg(dest, static_cast<u64>(static_cast<i64>(r)));
    }
}

// Bit 15 of the immediate ends up as the sign: 0x8000 loads 0xFFFFFFFF80000000.
inline void opLui(CpuCore& c, const Decoded& d) { c.setReg(d.rt, sext32(u64(d.uimm()) << 16)); }

// --- shifts ----------------------------------------------------------------

enum class Shift { Left, Right, Arith };

// n must be 0 to 31, since a longer shift of a 32-bit value is undefined in C++. For v =
// 0x80000000 and n = 4, Right gives 0x08000000 and Arith gives 0xFFFFFFFFF8000000.
template <Shift S>
inline u64 shift32(u64 v, unsigned n) {
    const auto w = static_cast<uint32_t>(v);
    if constexpr (S == Shift::Left) return sext32(w << n);
    // Even the logical shift sign-extends its result, which shows when n is 0: bit 31 then stays
    // set and fills the upper half.
    if constexpr (S == Shift::Right) return sext32(w >> n);
    return static_cast<u64>(static_cast<i64>(static_cast<int32_t>(w) >> n));
}
// n must be 0 to 63 here, and the value is used at full width, with no sign extension afterwards.
template <Shift S>
inline u64 shift64(u64 v, unsigned n) {
    if constexpr (S == Shift::Left) return v << n;
    if constexpr (S == Shift::Right) return v >> n;
    return static_cast<u64>(static_cast<i64>(v) >> n);
}

template <Shift S>
inline void opShift(CpuCore& c, const Decoded& d) { c.setReg(d.rd, shift32<S>(rt(c, d), d.sa)); }
// The mask keeps the count in the range shift32() needs: an rs of 33 shifts by 1.
template <Shift S>
inline void opShiftVar(CpuCore& c, const Decoded& d) { c.setReg(d.rd, shift32<S>(rt(c, d), rs(c, d) & 31)); }
// The shift field of the instruction has five bits, so Plus supplies the upper range: with Plus =
// 32, an sa of 4 shifts by 36.
template <Shift S, unsigned Plus>
inline void opDShift(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    c.setReg(d.rd, shift64<S>(rt(c, d), d.sa + Plus));
}
template <Shift S>
inline void opDShiftVar(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    c.setReg(d.rd, shift64<S>(rt(c, d), rs(c, d) & 63));
}

// --- HI/LO, multiply and divide ------------------------------------------

inline void opMfhi(CpuCore& c, const Decoded& d) { c.setReg(d.rd, c.hi); }
inline void opMflo(CpuCore& c, const Decoded& d) { c.setReg(d.rd, c.lo); }
inline void opMthi(CpuCore& c, const Decoded& d) { c.hi = rs(c, d); }
inline void opMtlo(CpuCore& c, const Decoded& d) { c.lo = rs(c, d); }

inline void opMult(CpuCore& c, const Decoded& d) {
    // The operands are widened before the multiplication so that no product bits are lost. For -1
    // * 2 the product is -2: lo becomes 0xFFFFFFFFFFFFFFFE and hi all ones.
    const i64 p = i64(static_cast<int32_t>(rs(c, d))) * i64(static_cast<int32_t>(rt(c, d)));
    c.lo = sext32(static_cast<u64>(p));
    c.hi = sext32(static_cast<u64>(p) >> 32);
}
inline void opMultu(CpuCore& c, const Decoded& d) {
    // Zero extension makes the product unsigned, yet both halves are still stored sign-extended:
    // 0xFFFFFFFF * 2 is 0x1FFFFFFFE, so lo is 0xFFFFFFFFFFFFFFFE and hi is 1.
    const u64 p = u64(static_cast<uint32_t>(rs(c, d))) * u64(static_cast<uint32_t>(rt(c, d)));
    c.lo = sext32(p);
    c.hi = sext32(p >> 32);
}
inline void opDmult(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    // One operand must become 128 bits wide before the multiplication; a 64-bit product would lose
    // the half that goes to hi.
    const __int128 p = static_cast<__int128>(static_cast<i64>(rs(c, d))) * static_cast<i64>(rt(c, d));
    c.lo = static_cast<u64>(p);
    c.hi = static_cast<u64>(static_cast<unsigned __int128>(p) >> 64);
}
inline void opDmultu(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    const unsigned __int128 p = static_cast<unsigned __int128>(rs(c, d)) * rt(c, d);
    c.lo = static_cast<u64>(p);
    c.hi = static_cast<u64>(p >> 64);
}

// Division by zero and the one overflowing quotient leave values the
// hardware would give rather than trapping the host.
inline void opDiv(CpuCore& c, const Decoded& d) {
    const auto a = static_cast<int32_t>(rs(c, d));
    const auto b = static_cast<int32_t>(rt(c, d));
    if (b == 0) {
        // The dividend survives in hi and lo depends on its sign: -7 / 0 gives lo = 1 and hi = -7,
        // while 7 / 0 gives lo all ones and hi = 7.
        c.lo = a < 0 ? 1 : ~u64(0);
        c.hi = sext32(static_cast<uint32_t>(a));
    } else if (a == INT32_MIN && b == -1) {
        // The true quotient, 2^31, does not fit in 32 bits and the host division would be
        // undefined, so lo takes the dividend and the remainder is 0.
        c.lo = sext32(static_cast<uint32_t>(a));
        c.hi = 0;
    } else {
        // C++ truncates toward zero and the remainder takes the dividend's sign: -7 / 2 gives lo =
        // -3 and hi = -1.
        c.lo = sext32(static_cast<uint32_t>(a / b));
        c.hi = sext32(static_cast<uint32_t>(a % b));
    }
}
inline void opDivu(CpuCore& c, const Decoded& d) {
    const auto a = static_cast<uint32_t>(rs(c, d));
    const auto b = static_cast<uint32_t>(rt(c, d));
    if (b == 0) {
        c.lo = ~u64(0);
        c.hi = sext32(a);
    } else {
        // The division is unsigned but its results are stored sign-extended: 0xFFFFFFFE / 1 leaves
        // lo = 0xFFFFFFFFFFFFFFFE.
        c.lo = sext32(a / b);
        c.hi = sext32(a % b);
    }
}
inline void opDdiv(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    const auto a = static_cast<i64>(rs(c, d));
    const auto b = static_cast<i64>(rt(c, d));
    if (b == 0) {
        c.lo = a < 0 ? 1 : ~u64(0);
        c.hi = static_cast<u64>(a);
    } else if (a == INT64_MIN && b == -1) {
        // The same overflow as in opDiv(), at 64 bits: 2^63 has no signed representation.
        c.lo = static_cast<u64>(a);
        c.hi = 0;
    } else {
        c.lo = static_cast<u64>(a / b);
        c.hi = static_cast<u64>(a % b);
    }
}
inline void opDdivu(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    const u64 a = rs(c, d), b = rt(c, d);
    // Zero is the one special divisor here, because an unsigned quotient cannot exceed its
    // dividend.
    if (b == 0) {
        c.lo = ~u64(0);
        c.hi = a;
    } else {
        c.lo = a / b;
        c.hi = a % b;
    }
}

// --- traps -----------------------------------------------------------------

inline bool ge(u64 a, u64 b) { return static_cast<i64>(a) >= static_cast<i64>(b); }
inline bool geu(u64 a, u64 b) { return a >= b; }
inline bool lt(u64 a, u64 b) { return static_cast<i64>(a) < static_cast<i64>(b); }
inline bool ltu(u64 a, u64 b) { return a < b; }
inline bool eq(u64 a, u64 b) { return a == b; }
inline bool ne(u64 a, u64 b) { return a != b; }

template <bool (*Cond)(u64, u64)>
inline void opTrap(CpuCore& c, const Decoded& d) {
    if (Cond(rs(c, d), rt(c, d))) c.raise(ExcCode::Tr);
}
template <bool (*Cond)(u64, u64)>
inline void opTrapImmediate(CpuCore& c, const Decoded& d) {
    // The immediate is sign-extended even for the unsigned conditions: with geu() and imm = -1,
    // the trap fires only when rs is all ones.
    if (Cond(rs(c, d), simm(d))) c.raise(ExcCode::Tr);
}

// --- branches and jumps ----------------------------------------------------

inline u64 branchTarget(const CpuCore& c, const Decoded& d) { return c.curPc + 4 + (simm(d) << 2); }

// The second parameter is unused but keeps the signature that Cond requires, so opBranch() can
// pass rt regardless.
inline bool isZeroOrLess(u64 a, u64) { return static_cast<i64>(a) <= 0; }
inline bool isAboveZero(u64 a, u64) { return static_cast<i64>(a) > 0; }
inline bool isBelowZero(u64 a, u64) { return static_cast<i64>(a) < 0; }
inline bool isZeroOrMore(u64 a, u64) { return static_cast<i64>(a) >= 0; }

// Compares rs with rt (or ignores rt for the single-register forms).
template <bool (*Cond)(u64, u64), bool Likely, bool Link = false>
inline void opBranch(CpuCore& c, const Decoded& d) {
    // The condition is evaluated before the link is written, because rs may be register 31 itself.
    const bool taken = Cond(rs(c, d), rt(c, d));
    // The link is written whether or not the branch is taken. It skips the delay slot: a branch at
    // 0x1000 links 0x1008. curPc must already hold this instruction's address.
    if constexpr (Link) c.setReg(31, c.curPc + 8);
    // The offset counts words from the delay slot: at 0x1000, imm = 3 leads to 0x1010 and imm = -1
    // back to 0x1000.
    if constexpr (Likely) c.branchLikely(taken, branchTarget(c, d));
    else c.branch(taken, branchTarget(c, d));
}

template <bool Link>
inline void opJump(CpuCore& c, const Decoded& d) {
    if constexpr (Link) c.setReg(31, c.curPc + 8);
    // The upper bits come from the delay slot's address, so a jump at 0x0FFFFFFC lands in the 256
    // MB block starting at 0x10000000. The cast to uint32_t keeps sign bits out of those upper
    // bits.
    c.branch(true, ((c.curPc + 4) & ~u64(0x0FFFFFFF)) | (u64(static_cast<uint32_t>(d.imm)) << 2));
}
inline void opJr(CpuCore& c, const Decoded& d) { c.branch(true, rs(c, d)); }
inline void opJalr(CpuCore& c, const Decoded& d) {
    // The target is read first because rd may be the same register as rs, and the link would
    // overwrite it.
    const u64 target = rs(c, d);
    c.setReg(d.rd, c.curPc + 8);
    c.branch(true, target);
}

// Slots without a handler of their own raise RI, so an instruction with no effect still needs this
// one.
inline void opNothing(CpuCore&, const Decoded&) {}

}  // namespace board::ops
