// The floating-point unit: S, D, W and L formats, FCR31 rounding, cause,
// enable and flag bits, compares and the BC1 branches. Arithmetic runs on
// the host's IEEE unit under the program's rounding mode; the host's
// exception flags become FCR31's.
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "board/cpu/cpu_core.h"

namespace board {

namespace {

using u64 = uint64_t;

// --- formats -----------------------------------------------------------------

template <typename T>
struct Format;
template <>
struct Format<float> {
    using Bits = uint32_t;
    // Tells the two kinds of NaN apart, but means nothing on an ordinary number: 1.5f is
    // 0x3FC00000 and has this bit set too. isSignaling() therefore tests for NaN first.
    static constexpr Bits kQuietBit = 0x00400000u;
    // All exponent bits are set and the top fraction bit is clear, so isSignaling() is false for
    // it and a result that feeds a later operation does not raise Invalid again.
    static constexpr Bits kDefaultNaN = 0x7FBFFFFFu;  // this FPU's quiet NaN
    static float get(const CpuCore& c, unsigned r) { return fromBits(c.fprS(r)); }
    static void set(CpuCore& c, unsigned r, float v) { c.setFprS(r, toBits(v)); }
    // memcpy carries the bit pattern across without breaking the aliasing rules, and no numeric
    // conversion takes place.
    static float fromBits(Bits b) { float f; std::memcpy(&f, &b, 4); return f; }
    static Bits toBits(float f) { Bits b; std::memcpy(&b, &f, 4); return b; }
};
template <>
struct Format<double> {
    using Bits = uint64_t;
    static constexpr Bits kQuietBit = 0x0008000000000000ull;
    static constexpr Bits kDefaultNaN = 0x7FF7FFFFFFFFFFFFull;
    static double get(const CpuCore& c, unsigned r) { return fromBits(c.fprD(r)); }
    static void set(CpuCore& c, unsigned r, double v) { c.setFprD(r, toBits(v)); }
    static double fromBits(Bits b) { double f; std::memcpy(&f, &b, 8); return f; }
    static Bits toBits(double f) { Bits b; std::memcpy(&b, &f, 8); return b; }
};

// A NaN with the top fraction bit set signals on this FPU (the reverse of
// the host's convention), so NaN operands never reach the host unit.
template <typename T>
bool isSignaling(T v) {
    return std::isnan(v) && (Format<T>::toBits(v) & Format<T>::kQuietBit);
}
template <typename T>
T defaultNaN() { return Format<T>::fromBits(Format<T>::kDefaultNaN); }

// --- host floating-point environment -------------------------------------------

class HostFpu {
public:
    // Scope guard for one host operation: it installs the rounding mode held in FCR31 and restores
    // the previous one on destruction. The operation and the call to raised() must both happen
    // while the object is alive, because the destructor clears the flags.
    explicit HostFpu(uint32_t fcr31) {
        saved_ = std::fegetround();
        // Indexed by the RM field: 0 nearest, 1 toward zero, 2 up, 3 down. opToInteger() relies on
        // the same numbering when it overrides the mode.
        static constexpr int kModes[4] = {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD};
        std::fesetround(kModes[fcr31 & fcsr::RM]);
        // Host exception flags are sticky. Without this, raised() would also report whatever
        // earlier host code had left set.
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    ~HostFpu() {
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetround(saved_);
    }
    // Translates flag by flag because the values of the FE_ constants depend on the host platform.
    // Several can be set at once, as when an overflow is also inexact.
    static uint32_t raised() {
        const int e = std::fetestexcept(FE_ALL_EXCEPT);
        uint32_t bits = 0;
        if (e & FE_INEXACT) bits |= fcsr::Inexact;
        if (e & FE_UNDERFLOW) bits |= fcsr::Underflow;
        if (e & FE_OVERFLOW) bits |= fcsr::Overflow;
        if (e & FE_DIVBYZERO) bits |= fcsr::DivZero;
        if (e & FE_INVALID) bits |= fcsr::Invalid;
        return bits;
    }

private:
    int saved_;
};

// With FCR31.FS set, tiny results become zero instead of denormals.
template <typename T>
void flushDenormal(const CpuCore& c, T& result, uint32_t& exceptions) {
    // Keeps the sign, so a tiny negative result becomes -0. Underflow and Inexact are added here
    // because the host need not flag a denormal that is exact, yet replacing it with zero changes
    // the value.
    if ((c.fcr31 & fcsr::FS) && std::fpclassify(result) == FP_SUBNORMAL) {
        result = std::copysign(T(0), result);
        exceptions |= fcsr::Underflow | fcsr::Inexact;
    }
}

// Records the operation's exceptions in FCR31's cause field. True when the
// result may be written: no enabled exception (unimplemented always traps),
// in which case the flags accumulate; otherwise FPE is raised.
bool complete(CpuCore& c, uint32_t exceptions) {
    uint32_t& f = c.fcr31;
    // The old cause bits are cleared first, so the field describes the latest operation alone.
    // Even an operation without exceptions has to come through here, with 0, to wipe the previous
    // cause.
    f = (f & ~(0x3Fu << fcsr::CauseShift)) | (exceptions << fcsr::CauseShift);
    const uint32_t enables = (f >> fcsr::EnableShift) & 0x1F;
    // With the DivZero enable set, 1/0 records the cause, raises FPE and returns false, leaving
    // the flags alone; callers then skip the destination write. Unimplemented needs its own test
    // because the enables cover five bits and the cause field six.
    if ((exceptions & enables) || (exceptions & fcsr::Unimpl)) {
        c.raise(ExcCode::FPE);
        return false;
    }
    // Flags are ORed in, unlike the cause bits, so they build up over many operations until the
    // program rewrites FCR31.
    f |= (exceptions & 0x1F) << fcsr::FlagShift;
    return true;
}

// --- arithmetic ----------------------------------------------------------------

template <typename T> T fadd(T a, T b) { return a + b; }
template <typename T> T fsub(T a, T b) { return a - b; }
template <typename T> T fmul(T a, T b) { return a * b; }
template <typename T> T fdiv(T a, T b) { return a / b; }
// The unused second parameter gives square root the same signature as the binary operations, so
// that opArith() can take it as Op.
template <typename T> T fsqrt(T a, T) { return std::sqrt(a); }

// Shared body for the arithmetic instructions, with the operation as a template argument. Sources
// are the registers numbered by rd and rt, and the result goes to the one numbered by sa. The
// destination is written last, and only if complete() allows it, so a trapping instruction leaves
// it unchanged.
template <typename T, T (*Op)(T, T), bool Unary = false>
void opArith(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    const T a = Format<T>::get(c, d.rd);
    const T b = Unary ? T(0) : Format<T>::get(c, d.rt);
    T result;
    uint32_t exceptions;
    // A NaN operand settles the result without the host: the default NaN, plus Invalid if either
    // operand was signaling. The host would read the quiet bit the other way round and flag the
    // wrong ones.
    if (std::isnan(a) || (!Unary && std::isnan(b))) {
        result = defaultNaN<T>();
        exceptions = (isSignaling(a) || (!Unary && isSignaling(b))) ? fcsr::Invalid : 0;
    } else {
        HostFpu host(c.fcr31);
        // The volatile copies stop the compiler from folding the operation at build time or moving
        // it out of the span between setting the rounding mode and reading the flags.
        volatile T va = a, vb = b;
        volatile T vr = Op(va, vb);
        result = vr;
        exceptions = HostFpu::raised();
        // Operands that are not NaN can still produce one, as 0/0 or the root of -1 does. The
        // host's own NaN has the quiet bit set, which would count as signaling here. Invalid is
        // already in the exceptions at this point.
        if (std::isnan(result)) result = defaultNaN<T>();
        // Must follow raised(), whose bits it adds to, and precede complete(), which needs the
        // final set.
        flushDenormal(c, result, exceptions);
    }
    if (complete(c, exceptions)) Format<T>::set(c, d.sa, result);
}

// ABS and NEG only touch the sign but still reject NaNs; MOV copies as is.
template <typename T, bool Negate>
void opSign(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    const T a = Format<T>::get(c, d.rd);
    if (std::isnan(a)) {
        if (complete(c, isSignaling(a) ? fcsr::Invalid : 0)) Format<T>::set(c, d.sa, defaultNaN<T>());
        return;
    }
    // A sign change neither rounds nor raises anything, so no HostFpu is needed. Passing 0 still
    // clears the old cause bits.
    if (complete(c, 0)) Format<T>::set(c, d.sa, Negate ? -a : std::fabs(a));
}

template <typename T>
void opMov(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    // Copies raw register bits without a detour through a host float, so NaN patterns survive.
    // FCR31 is not touched, and the previous cause bits stay as they were.
    if constexpr (sizeof(T) == 4) c.setFprS(d.sa, c.fprS(d.rd));
    else c.setFprD(d.sa, c.fprD(d.rd));
}

// --- conversions ---------------------------------------------------------------

enum class Rounding { Current, Nearest, Zero, Up, Down };

// Float to W or L. NaN, infinity and out-of-range values are invalid and
// give the largest positive integer.
template <typename From, typename To, Rounding R>
void opToInteger(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    const From a = Format<From>::get(c, d.rd);
    uint32_t rm = c.fcr31 & fcsr::RM;
    // R is fixed for each instantiation: the instructions with a built-in rounding replace the RM
    // value, while Current keeps the one from FCR31. The register itself is not modified.
    switch (R) {
    case Rounding::Nearest: rm = 0; break;
    case Rounding::Zero: rm = 1; break;
    case Rounding::Up: rm = 2; break;
    case Rounding::Down: rm = 3; break;
    case Rounding::Current: break;
    }
    // Starts from the invalid outcome. NaN skips the block below and out-of-range values fail its
    // test, so both end with these two values.
    To result = std::numeric_limits<To>::max();
    uint32_t exceptions = fcsr::Invalid;
    if (!std::isnan(a)) {
        HostFpu host((c.fcr31 & ~fcsr::RM) | rm);
        volatile From va = a;
        // nearbyint follows the mode HostFpu has just set and does not raise the host's inexact
        // flag, so exactness is checked by comparison below. 2.5 becomes 2 under Nearest and 3
        // under Up.
        const From rounded = std::nearbyint(va);
        // Comes out exact for both source types. As a float, 2147483647 already rounds to 2^31 and
        // adding 1 leaves it there; as a double, the sum is 2^31 exactly.
        constexpr From limit = From(std::numeric_limits<To>::max()) + From(1);  // 2^31 or 2^63
        // The range is tested after rounding, and the upper end is excluded. For a double to W,
        // 2147483647.5 rounded up is 2^31 and invalid, but rounded toward zero it gives 2147483647
        // with Inexact. -2^31 itself is accepted. The test also keeps the cast below from
        // overflowing, which would be undefined.
        if (rounded >= -limit && rounded < limit) {
            result = static_cast<To>(rounded);
            exceptions = rounded != a ? fcsr::Inexact : 0;
        }
    }
    if (!complete(c, exceptions)) return;
    if constexpr (sizeof(To) == 4) c.setFprS(d.sa, static_cast<uint32_t>(result));
    else c.setFprD(d.sa, static_cast<u64>(result));
}

template <typename T>
T readInteger(const CpuCore& c, unsigned r) {
    if constexpr (sizeof(T) == 4) return static_cast<T>(c.fprS(r));
    else return static_cast<T>(c.fprD(r));
}

// W or L to S or D, rounded by the current mode.
template <typename From, typename To>
void opFromInteger(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    const From a = readInteger<From>(c, d.rd);
    HostFpu host(c.fcr31);
    volatile From va = a;
    // The conversion rounds when the integer has more significant bits than the target: 16777217
    // to S gives 16777216 under nearest, with Inexact. No integer yields a NaN or a denormal, so
    // neither case is handled here.
    volatile To vr = static_cast<To>(va);
    const To result = vr;
    const uint32_t exceptions = HostFpu::raised();
    if (complete(c, exceptions)) Format<To>::set(c, d.sa, result);
}

// S to D and D to S.
template <typename From, typename To>
void opConvertFloat(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    const From a = Format<From>::get(c, d.rd);
    To result;
    uint32_t exceptions;
    if (std::isnan(a)) {
        // The result is the default NaN of the target format; the source's payload is not carried
        // over.
        result = defaultNaN<To>();
        exceptions = isSignaling(a) ? fcsr::Invalid : 0;
    } else {
        HostFpu host(c.fcr31);
        volatile From va = a;
        // S to D is exact, but D to S can round, overflow or underflow. 1e300 becomes infinity
        // under nearest, with Overflow and Inexact.
        volatile To vr = static_cast<To>(va);
        result = vr;
        exceptions = HostFpu::raised();
        // Looks at the value in the target format: 1e-40 is normal as a double but denormal as a
        // float, so with FS set it ends as zero.
        flushDenormal(c, result, exceptions);
    }
    if (complete(c, exceptions)) Format<To>::set(c, d.sa, result);
}

// --- compares --------------------------------------------------------------

// Condition bits of C.cond: 8 = signal on unordered, 4 = less, 2 = equal,
// 1 = unordered.
template <typename T>
void opCompare(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    // The condition is the low four bits of funct. Funct 0x3C gives 12, which is 8 + 4: true when
    // less, Invalid on unordered. Funct 0x36 gives 6: true when less or equal, and a quiet NaN
    // passes without an exception.
    const unsigned cond = d.word & 15;
    const T a = Format<T>::get(c, d.rd);
    const T b = Format<T>::get(c, d.rt);
    const bool unordered = std::isnan(a) || std::isnan(b);
    // A signaling NaN is invalid whatever the condition; bit 8 extends that to quiet ones.
    const bool invalid = (unordered && (cond & 8)) || isSignaling(a) || isSignaling(b);
    bool result;
    if (unordered) result = cond & 1;
    else result = ((cond & 4) && a < b) || ((cond & 2) && a == b);
    // When the compare traps, the condition bit keeps its earlier value.
    if (!complete(c, invalid ? fcsr::Invalid : 0)) return;
    c.fcr31 = result ? (c.fcr31 | fcsr::C) : (c.fcr31 & ~fcsr::C);
}

// --- moves and branches ----------------------------------------------------

constexpr uint32_t kFcr0 = 0x00000B00;
// Covers bits 0 to 17, 23 and 24; opCtc1() drops the others, so they read back as zero after a
// write.
constexpr uint32_t kFcr31Writable = 0x0183FFFF;

void opMfc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    c.setReg(d.rt, sext32(c.fprS(d.rd)));
}
void opDmfc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    if (!c.wideOps) return c.raise(ExcCode::RI);
    c.setReg(d.rt, c.fprD(d.rd));
}
void opCfc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    // Control registers other than 0 and 31 read as zero.
    const uint32_t v = d.rd == 0 ? kFcr0 : d.rd == 31 ? c.fcr31 : 0;
    c.setReg(d.rt, sext32(v));
}
void opMtc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    c.setFprS(d.rd, static_cast<uint32_t>(c.gpr[d.rt]));
}
void opDmtc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    if (!c.wideOps) return c.raise(ExcCode::RI);
    c.setFprD(d.rd, c.gpr[d.rt]);
}
void opCtc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    if (d.rd != 31) return;
    // Stored before the trap check below, so the new value stays in FCR31 even when the write
    // raises FPE. The flags come straight from the written value; nothing is accumulated as in
    // complete().
    c.fcr31 = static_cast<uint32_t>(c.gpr[d.rt]) & kFcr31Writable;
    // Writing a cause bit whose enable is set traps at once.
    const uint32_t causeBits = (c.fcr31 >> fcsr::CauseShift) & 0x3F;
    const uint32_t enables = (c.fcr31 >> fcsr::EnableShift) & 0x1F;
    if ((causeBits & enables) || (causeBits & fcsr::Unimpl)) c.raise(ExcCode::FPE);
}

void opBc1(CpuCore& c, const Decoded& d) {
    REQUIRE_COP1(c);
    // Bit 0 of rt is the condition value to branch on and bit 1 selects the likely form, so rt = 3
    // means branch likely if the condition is true.
    const bool onTrue = d.rt & 1, likely = d.rt & 2;
    const bool taken = bool(c.fcr31 & fcsr::C) == onTrue;
    // The offset counts instructions from the one after the branch: an imm of -1 gives curPc + 4 -
    // 4, the branch itself. Sign-extending to 64 bits before the unsigned shift makes negative
    // offsets wrap correctly.
    const u64 target = c.curPc + 4 + (static_cast<u64>(static_cast<int64_t>(d.imm)) << 2);
    if (likely) c.branchLikely(taken, target);
    else c.branch(taken, target);
}

void opFpuReserved(CpuCore& c, const Decoded&) {
    REQUIRE_COP1(c);
    c.raise(ExcCode::RI);
}

// The arithmetic group shared by S and D.
template <typename T>
void addFloatFormat(std::array<OpEntry, 64>& t) {
    using I32 = int32_t;
    using I64 = int64_t;
    // Slot numbers are the funct values select() indexes with. Slots not assigned here keep the
    // handler that addFpuOps() filled in beforehand.
    t[0x00] = &opArith<T, fadd<T>>;
    t[0x01] = &opArith<T, fsub<T>>;
    t[0x02] = &opArith<T, fmul<T>>;
    t[0x03] = &opArith<T, fdiv<T>>;
    t[0x04] = &opArith<T, fsqrt<T>, true>;
    t[0x05] = &opSign<T, false>;
    t[0x06] = &opMov<T>;
    t[0x07] = &opSign<T, true>;
    t[0x08] = &opToInteger<T, I64, Rounding::Nearest>;
    t[0x09] = &opToInteger<T, I64, Rounding::Zero>;
    t[0x0A] = &opToInteger<T, I64, Rounding::Up>;
    t[0x0B] = &opToInteger<T, I64, Rounding::Down>;
    t[0x0C] = &opToInteger<T, I32, Rounding::Nearest>;
    t[0x0D] = &opToInteger<T, I32, Rounding::Zero>;
    t[0x0E] = &opToInteger<T, I32, Rounding::Up>;
    t[0x0F] = &opToInteger<T, I32, Rounding::Down>;
    // Each format converts only to the other one; the slot for converting a format to itself stays
    // reserved.
    if constexpr (sizeof(T) == 8) t[0x20] = &opConvertFloat<double, float>;
    else t[0x21] = &opConvertFloat<float, double>;
    t[0x24] = &opToInteger<T, I32, Rounding::Current>;
    t[0x25] = &opToInteger<T, I64, Rounding::Current>;
    // One handler serves all 16 slots, since opCompare() reads the condition back from the
    // instruction word.
    for (unsigned cond = 0; cond < 16; ++cond) t[0x30 + cond] = &opCompare<T>;
}

}  // namespace

void addFpuOps(OpcodeTables& t) {
    // These fills must precede the assignments below, which they would otherwise erase. They also
    // replace the general reserved handler, so that an unused coprocessor 1 slot goes through the
    // coprocessor check before it raises RI.
    t.cop1.fill(&opFpuReserved);
    t.cop1s.fill(&opFpuReserved);
    t.cop1d.fill(&opFpuReserved);
    t.cop1w.fill(&opFpuReserved);
    t.cop1l.fill(&opFpuReserved);
    t.cop1[0x00] = &opMfc1;
    t.cop1[0x01] = &opDmfc1;
    t.cop1[0x02] = &opCfc1;
    t.cop1[0x04] = &opMtc1;
    t.cop1[0x05] = &opDmtc1;
    t.cop1[0x06] = &opCtc1;
    t.cop1[0x08] = &opBc1;
    addFloatFormat<float>(t.cop1s);
    addFloatFormat<double>(t.cop1d);
    // The W and L tables hold conversions to floating point only. The slot names the target, 0x20
    // for S and 0x21 for D, as in the S and D tables.
    t.cop1w[0x20] = &opFromInteger<int32_t, float>;
    t.cop1w[0x21] = &opFromInteger<int32_t, double>;
    t.cop1l[0x20] = &opFromInteger<int64_t, float>;
    t.cop1l[0x21] = &opFromInteger<int64_t, double>;
}

}  // namespace board
