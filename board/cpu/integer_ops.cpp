// Integer arithmetic, logic, shifts, multiply/divide, traps, branches and
// jumps.
#include "board/cpu/cpu_core.h"

namespace board {

namespace {

using i64 = int64_t;
using u64 = uint64_t;

u64 rs(const CpuCore& c, const Decoded& d) { return c.gpr[d.rs]; }
u64 rt(const CpuCore& c, const Decoded& d) { return c.gpr[d.rt]; }
u64 simm(const Decoded& d) { return static_cast<u64>(static_cast<i64>(d.imm)); }

// --- ALU, register form (rd = rs op rt) ----------------------------------

template <u64 (*F)(u64, u64), bool Wide = false>
void opRegister(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    c.setReg(d.rd, F(rs(c, d), rt(c, d)));
}

template <u64 (*F)(u64, u64), bool Wide = false>
void opImmediate(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    c.setReg(d.rt, F(rs(c, d), simm(d)));
}

template <u64 (*F)(u64, u64)>
void opImmediateUnsigned(CpuCore& c, const Decoded& d) {
    c.setReg(d.rt, F(rs(c, d), d.uimm()));
}

u64 addu(u64 a, u64 b) { return sext32(a + b); }
u64 subu(u64 a, u64 b) { return sext32(a - b); }
u64 daddu(u64 a, u64 b) { return a + b; }
u64 dsubu(u64 a, u64 b) { return a - b; }
u64 bitAnd(u64 a, u64 b) { return a & b; }
u64 bitOr(u64 a, u64 b) { return a | b; }
u64 bitXor(u64 a, u64 b) { return a ^ b; }
u64 bitNor(u64 a, u64 b) { return ~(a | b); }
u64 slt(u64 a, u64 b) { return static_cast<i64>(a) < static_cast<i64>(b); }
u64 sltu(u64 a, u64 b) { return a < b; }

// Trapping add/subtract: Ov exception and no register change on overflow.
template <bool Wide, bool Subtract, bool Immediate>
void opOverflowing(CpuCore& c, const Decoded& d) {
    if constexpr (Wide) REQUIRE_WIDE(c);
    const u64 b = Immediate ? simm(d) : rt(c, d);
    const unsigned dest = Immediate ? d.rt : d.rd;
    if constexpr (Wide) {
        i64 r = 0;
        const bool over = Subtract ? __builtin_sub_overflow(static_cast<i64>(rs(c, d)), static_cast<i64>(b), &r)
                                   : __builtin_add_overflow(static_cast<i64>(rs(c, d)), static_cast<i64>(b), &r);
        if (over) return c.raise(ExcCode::Ov);
        c.setReg(dest, static_cast<u64>(r));
    } else {
        int32_t r = 0;
        const auto a32 = static_cast<int32_t>(rs(c, d));
        const auto b32 = static_cast<int32_t>(b);
        const bool over = Subtract ? __builtin_sub_overflow(a32, b32, &r) : __builtin_add_overflow(a32, b32, &r);
        if (over) return c.raise(ExcCode::Ov);
        c.setReg(dest, static_cast<u64>(static_cast<i64>(r)));
    }
}

void opLui(CpuCore& c, const Decoded& d) { c.setReg(d.rt, sext32(u64(d.uimm()) << 16)); }

// --- shifts ----------------------------------------------------------------

enum class Shift { Left, Right, Arith };

template <Shift S>
u64 shift32(u64 v, unsigned n) {
    const auto w = static_cast<uint32_t>(v);
    if constexpr (S == Shift::Left) return sext32(w << n);
    if constexpr (S == Shift::Right) return sext32(w >> n);
    return static_cast<u64>(static_cast<i64>(static_cast<int32_t>(w) >> n));
}
template <Shift S>
u64 shift64(u64 v, unsigned n) {
    if constexpr (S == Shift::Left) return v << n;
    if constexpr (S == Shift::Right) return v >> n;
    return static_cast<u64>(static_cast<i64>(v) >> n);
}

template <Shift S>
void opShift(CpuCore& c, const Decoded& d) { c.setReg(d.rd, shift32<S>(rt(c, d), d.sa)); }
template <Shift S>
void opShiftVar(CpuCore& c, const Decoded& d) { c.setReg(d.rd, shift32<S>(rt(c, d), rs(c, d) & 31)); }
template <Shift S, unsigned Plus>
void opDShift(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    c.setReg(d.rd, shift64<S>(rt(c, d), d.sa + Plus));
}
template <Shift S>
void opDShiftVar(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    c.setReg(d.rd, shift64<S>(rt(c, d), rs(c, d) & 63));
}

// --- HI/LO, multiply and divide ------------------------------------------

void opMfhi(CpuCore& c, const Decoded& d) { c.setReg(d.rd, c.hi); }
void opMflo(CpuCore& c, const Decoded& d) { c.setReg(d.rd, c.lo); }
void opMthi(CpuCore& c, const Decoded& d) { c.hi = rs(c, d); }
void opMtlo(CpuCore& c, const Decoded& d) { c.lo = rs(c, d); }

void opMult(CpuCore& c, const Decoded& d) {
    const i64 p = i64(static_cast<int32_t>(rs(c, d))) * i64(static_cast<int32_t>(rt(c, d)));
    c.lo = sext32(static_cast<u64>(p));
    c.hi = sext32(static_cast<u64>(p) >> 32);
}
void opMultu(CpuCore& c, const Decoded& d) {
    const u64 p = u64(static_cast<uint32_t>(rs(c, d))) * u64(static_cast<uint32_t>(rt(c, d)));
    c.lo = sext32(p);
    c.hi = sext32(p >> 32);
}
void opDmult(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    const __int128 p = static_cast<__int128>(static_cast<i64>(rs(c, d))) * static_cast<i64>(rt(c, d));
    c.lo = static_cast<u64>(p);
    c.hi = static_cast<u64>(static_cast<unsigned __int128>(p) >> 64);
}
void opDmultu(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    const unsigned __int128 p = static_cast<unsigned __int128>(rs(c, d)) * rt(c, d);
    c.lo = static_cast<u64>(p);
    c.hi = static_cast<u64>(p >> 64);
}

// Division by zero and the one overflowing quotient leave values the
// hardware would give rather than trapping the host.
void opDiv(CpuCore& c, const Decoded& d) {
    const auto a = static_cast<int32_t>(rs(c, d));
    const auto b = static_cast<int32_t>(rt(c, d));
    if (b == 0) {
        c.lo = a < 0 ? 1 : ~u64(0);
        c.hi = sext32(static_cast<uint32_t>(a));
    } else if (a == INT32_MIN && b == -1) {
        c.lo = sext32(static_cast<uint32_t>(a));
        c.hi = 0;
    } else {
        c.lo = sext32(static_cast<uint32_t>(a / b));
        c.hi = sext32(static_cast<uint32_t>(a % b));
    }
}
void opDivu(CpuCore& c, const Decoded& d) {
    const auto a = static_cast<uint32_t>(rs(c, d));
    const auto b = static_cast<uint32_t>(rt(c, d));
    if (b == 0) {
        c.lo = ~u64(0);
        c.hi = sext32(a);
    } else {
        c.lo = sext32(a / b);
        c.hi = sext32(a % b);
    }
}
void opDdiv(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    const auto a = static_cast<i64>(rs(c, d));
    const auto b = static_cast<i64>(rt(c, d));
    if (b == 0) {
        c.lo = a < 0 ? 1 : ~u64(0);
        c.hi = static_cast<u64>(a);
    } else if (a == INT64_MIN && b == -1) {
        c.lo = static_cast<u64>(a);
        c.hi = 0;
    } else {
        c.lo = static_cast<u64>(a / b);
        c.hi = static_cast<u64>(a % b);
    }
}
void opDdivu(CpuCore& c, const Decoded& d) {
    REQUIRE_WIDE(c);
    const u64 a = rs(c, d), b = rt(c, d);
    if (b == 0) {
        c.lo = ~u64(0);
        c.hi = a;
    } else {
        c.lo = a / b;
        c.hi = a % b;
    }
}

// --- traps -----------------------------------------------------------------

bool ge(u64 a, u64 b) { return static_cast<i64>(a) >= static_cast<i64>(b); }
bool geu(u64 a, u64 b) { return a >= b; }
bool lt(u64 a, u64 b) { return static_cast<i64>(a) < static_cast<i64>(b); }
bool ltu(u64 a, u64 b) { return a < b; }
bool eq(u64 a, u64 b) { return a == b; }
bool ne(u64 a, u64 b) { return a != b; }

template <bool (*Cond)(u64, u64)>
void opTrap(CpuCore& c, const Decoded& d) {
    if (Cond(rs(c, d), rt(c, d))) c.raise(ExcCode::Tr);
}
template <bool (*Cond)(u64, u64)>
void opTrapImmediate(CpuCore& c, const Decoded& d) {
    if (Cond(rs(c, d), simm(d))) c.raise(ExcCode::Tr);
}

// --- branches and jumps ----------------------------------------------------

u64 branchTarget(const CpuCore& c, const Decoded& d) { return c.curPc + 4 + (simm(d) << 2); }

bool isZeroOrLess(u64 a, u64) { return static_cast<i64>(a) <= 0; }
bool isAboveZero(u64 a, u64) { return static_cast<i64>(a) > 0; }
bool isBelowZero(u64 a, u64) { return static_cast<i64>(a) < 0; }
bool isZeroOrMore(u64 a, u64) { return static_cast<i64>(a) >= 0; }

// Compares rs with rt (or ignores rt for the single-register forms).
template <bool (*Cond)(u64, u64), bool Likely, bool Link = false>
void opBranch(CpuCore& c, const Decoded& d) {
    const bool taken = Cond(rs(c, d), rt(c, d));
    if constexpr (Link) c.setReg(31, c.curPc + 8);
    if constexpr (Likely) c.branchLikely(taken, branchTarget(c, d));
    else c.branch(taken, branchTarget(c, d));
}

template <bool Link>
void opJump(CpuCore& c, const Decoded& d) {
    if constexpr (Link) c.setReg(31, c.curPc + 8);
    c.branch(true, ((c.curPc + 4) & ~u64(0x0FFFFFFF)) | (u64(static_cast<uint32_t>(d.imm)) << 2));
}
void opJr(CpuCore& c, const Decoded& d) { c.branch(true, rs(c, d)); }
void opJalr(CpuCore& c, const Decoded& d) {
    const u64 target = rs(c, d);
    c.setReg(d.rd, c.curPc + 8);
    c.branch(true, target);
}

void opNothing(CpuCore&, const Decoded&) {}
void opReserved(CpuCore& c, const Decoded&) { c.raise(ExcCode::RI); }

}  // namespace

void addIntegerOps(OpcodeTables& t) {
    t.primary.fill(&opReserved);
    t.special.fill(&opReserved);
    t.regimm.fill(&opReserved);

    auto& s = t.special;
    s[0x00] = &opShift<Shift::Left>;
    s[0x02] = &opShift<Shift::Right>;
    s[0x03] = &opShift<Shift::Arith>;
    s[0x04] = &opShiftVar<Shift::Left>;
    s[0x06] = &opShiftVar<Shift::Right>;
    s[0x07] = &opShiftVar<Shift::Arith>;
    s[0x08] = &opJr;
    s[0x09] = &opJalr;
    s[0x0F] = &opNothing;  // SYNC
    s[0x10] = &opMfhi;
    s[0x11] = &opMthi;
    s[0x12] = &opMflo;
    s[0x13] = &opMtlo;
    s[0x14] = &opDShiftVar<Shift::Left>;
    s[0x16] = &opDShiftVar<Shift::Right>;
    s[0x17] = &opDShiftVar<Shift::Arith>;
    s[0x18] = &opMult;
    s[0x19] = &opMultu;
    s[0x1A] = &opDiv;
    s[0x1B] = &opDivu;
    s[0x1C] = &opDmult;
    s[0x1D] = &opDmultu;
    s[0x1E] = &opDdiv;
    s[0x1F] = &opDdivu;
    s[0x20] = &opOverflowing<false, false, false>;  // ADD
    s[0x21] = &opRegister<addu>;
    s[0x22] = &opOverflowing<false, true, false>;   // SUB
    s[0x23] = &opRegister<subu>;
    s[0x24] = &opRegister<bitAnd>;
    s[0x25] = &opRegister<bitOr>;
    s[0x26] = &opRegister<bitXor>;
    s[0x27] = &opRegister<bitNor>;
    s[0x2A] = &opRegister<slt>;
    s[0x2B] = &opRegister<sltu>;
    s[0x2C] = &opOverflowing<true, false, false>;   // DADD
    s[0x2D] = &opRegister<daddu, true>;
    s[0x2E] = &opOverflowing<true, true, false>;    // DSUB
    s[0x2F] = &opRegister<dsubu, true>;
    s[0x30] = &opTrap<ge>;
    s[0x31] = &opTrap<geu>;
    s[0x32] = &opTrap<lt>;
    s[0x33] = &opTrap<ltu>;
    s[0x34] = &opTrap<eq>;
    s[0x36] = &opTrap<ne>;
    s[0x38] = &opDShift<Shift::Left, 0>;
    s[0x3A] = &opDShift<Shift::Right, 0>;
    s[0x3B] = &opDShift<Shift::Arith, 0>;
    s[0x3C] = &opDShift<Shift::Left, 32>;
    s[0x3E] = &opDShift<Shift::Right, 32>;
    s[0x3F] = &opDShift<Shift::Arith, 32>;

    auto& r = t.regimm;
    r[0x00] = &opBranch<isBelowZero, false>;        // BLTZ
    r[0x01] = &opBranch<isZeroOrMore, false>;       // BGEZ
    r[0x02] = &opBranch<isBelowZero, true>;         // BLTZL
    r[0x03] = &opBranch<isZeroOrMore, true>;        // BGEZL
    r[0x08] = &opTrapImmediate<ge>;
    r[0x09] = &opTrapImmediate<geu>;
    r[0x0A] = &opTrapImmediate<lt>;
    r[0x0B] = &opTrapImmediate<ltu>;
    r[0x0C] = &opTrapImmediate<eq>;
    r[0x0E] = &opTrapImmediate<ne>;
    r[0x10] = &opBranch<isBelowZero, false, true>;  // BLTZAL
    r[0x11] = &opBranch<isZeroOrMore, false, true>; // BGEZAL
    r[0x12] = &opBranch<isBelowZero, true, true>;   // BLTZALL
    r[0x13] = &opBranch<isZeroOrMore, true, true>;  // BGEZALL

    auto& p = t.primary;
    p[0x02] = &opJump<false>;
    p[0x03] = &opJump<true>;
    p[0x04] = &opBranch<eq, false>;
    p[0x05] = &opBranch<ne, false>;
    p[0x06] = &opBranch<isZeroOrLess, false>;
    p[0x07] = &opBranch<isAboveZero, false>;
    p[0x08] = &opOverflowing<false, false, true>;   // ADDI
    p[0x09] = &opImmediate<addu>;
    p[0x0A] = &opImmediate<slt>;
    p[0x0B] = &opImmediate<sltu>;
    p[0x0C] = &opImmediateUnsigned<bitAnd>;
    p[0x0D] = &opImmediateUnsigned<bitOr>;
    p[0x0E] = &opImmediateUnsigned<bitXor>;
    p[0x0F] = &opLui;
    p[0x14] = &opBranch<eq, true>;
    p[0x15] = &opBranch<ne, true>;
    p[0x16] = &opBranch<isZeroOrLess, true>;
    p[0x17] = &opBranch<isAboveZero, true>;
    p[0x18] = &opOverflowing<true, false, true>;    // DADDI
    p[0x19] = &opImmediate<daddu, true>;
}

}  // namespace board
