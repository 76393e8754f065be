// The FPU: arithmetic results, FCR31 cause/flag/enable bits, rounding
// modes, conversions, compares with BC1, and FR register pairing.
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/board/cpu_fixture.h"

using namespace mips;
using board::StopInfo;

namespace {

// Format codes for the first argument of fop: single, double, 32-bit integer and 64-bit integer.
constexpr uint32_t S = 16, D = 17, W = 20, L = 21;
// Exception bits in the order FCR31 uses. The same five bits appear three times there: shifted by
// 2 as sticky flags, by 7 as enables and by 12 as causes.
constexpr uint32_t fInexact = 1, fUnderflow = 2, fOverflow = 4, fDivZero = 8, fInvalid = 16;

uint32_t bitsOf(float v) { return std::bit_cast<uint32_t>(v); }
uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

// One CPU serves the whole test, so FPU registers and CP0 settings carry over from one run to the
// next. Tests use this to preset a register or the FR bit before running. Programs given to
// runProgram must end in their own stop; runSingles adds the BREAK itself.
class FpuTest : public ::testing::Test {
 protected:
  // Loads f2 and f4 from a1/a2 (singles) and runs `ops`, then BREAK.
  StopInfo runSingles(float a, float b, std::vector<uint32_t> ops, uint32_t fcr31 = 0) {
    f.cpu.setGpr(a1, bitsOf(a));
    f.cpu.setGpr(a2, bitsOf(b));
    // Replaces the whole register, so rounding mode, enables and flags of an earlier case don't
    // leak into this one.
    f.cpu.setFcr31(fcr31);
    std::vector<uint32_t> prog = {mtc1(a1, 2), mtc1(a2, 4)};
    prog.insert(prog.end(), ops.begin(), ops.end());
    prog.push_back(brk(1));
    return runProgram(prog);
  }
  StopInfo runProgram(const std::vector<uint32_t>& prog) {
    uint32_t a = CpuFixture::kCode;
    for (uint32_t w : prog) {
      // Word by word, because put takes an initializer list and not a vector.
      f.put(a, {w});
      a += 4;
    }
    // The previous run left the PC wherever it stopped.
    f.setPc(CpuFixture::kCode);
    return f.cpu.run(100);
  }
  // Takes the low half only: with FR = 0 the upper half belongs to the odd register of the pair.
  float single(unsigned reg) { return std::bit_cast<float>(static_cast<uint32_t>(f.cpu.fpr(reg))); }
  // Six bits, one more than the flags: the top one is "unimplemented operation", which has neither
  // a flag nor an enable.
  uint32_t causeBits() const { return (f.cpu.fcr31() >> 12) & 0x3F; }
  uint32_t flagBits() const { return (f.cpu.fcr31() >> 2) & 0x1F; }
  CpuFixture f;
};

TEST_F(FpuTest, ArithmeticSetsCauseAndAccumulatesFlags) {
  struct Case {
    float a, b;
    uint32_t funct;
    float result;
    uint32_t exceptions;
  };
  const Case cases[] = {
      {1.5f, 2.25f, 0x00, 3.75f, 0},
      {1.0f, 3.0f, 0x03, 1.0f / 3.0f, fInexact},
      {1.0f, 0.0f, 0x03, INFINITY, fDivZero},
      {3e38f, 10.0f, 0x02, INFINITY, fOverflow | fInexact},
      {1e-30f, 1e-30f, 0x02, 0.0f, fUnderflow | fInexact},
      {5.0f, 2.0f, 0x01, 3.0f, 0},
  };
  for (const Case& c : cases) {
    // Inexact and underflow are already flagged on entry. Each operation replaces the cause bits
    // but adds to the flags: 1/0 leaves cause 8 and flags 8 | 3 = 11.
    ASSERT_EQ(runSingles(c.a, c.b, {fop(S, c.funct, 6, 2, 4)}, 0x3u << 2).kind, StopInfo::Kind::Break);
    EXPECT_EQ(single(6), c.result) << c.funct;
    EXPECT_EQ(causeBits(), c.exceptions);
    EXPECT_EQ(flagBits(), c.exceptions | 0x3u);  // earlier flags stay
  }
}

// The product is about 1e-40, below the smallest normal single, about 1.18e-38. By default it is
// kept as a denormal. With bit 24 of FCR31 set it becomes zero with the sign of the result, hence
// 0x80000000 for the negative one.
TEST_F(FpuTest, FlushToZeroReplacesDenormalResults) {
  runSingles(1e-20f, 1e-20f, {fop(S, 0x02, 6, 2, 4)});
  EXPECT_NE(static_cast<uint32_t>(f.cpu.fpr(6)), 0u);  // gradual underflow
  runSingles(-1e-20f, 1e-20f, {fop(S, 0x02, 6, 2, 4)}, 1u << 24);
  EXPECT_EQ(static_cast<uint32_t>(f.cpu.fpr(6)), 0x80000000u);
  EXPECT_EQ(causeBits(), fUnderflow | fInexact);
}

TEST_F(FpuTest, InvalidOperationGivesTheDefaultNaN) {
  runSingles(-1.0f, 0, {fop(S, 0x04, 6, 2)});  // sqrt.s
  // In this NaN encoding a clear top fraction bit means quiet, the reverse of what x86 and ARM
  // hosts use. The default NaN therefore can't be taken over from the host's arithmetic.
  EXPECT_EQ(static_cast<uint32_t>(f.cpu.fpr(6)), 0x7FBFFFFFu);
  EXPECT_EQ(causeBits(), fInvalid);
  // A quiet NaN operand passes silently.
  runSingles(std::bit_cast<float>(0x7FBFFFFFu), 1.0f, {fop(S, 0x00, 6, 2, 4)});
  EXPECT_EQ(causeBits(), 0u);
  // A signalling one (top fraction bit set) is invalid.
  runSingles(std::bit_cast<float>(0x7FC00000u), 1.0f, {fop(S, 0x00, 6, 2, 4)});
  EXPECT_EQ(causeBits(), fInvalid);
}

TEST_F(FpuTest, EnabledExceptionTrapsAndLeavesTheDestination) {
  f.installed.insert(0x80000180);
  f.put(0x80000180, {brk(9)});
  // A marker in the destination; the set-up code touches just f2 and f4.
  f.cpu.setFpr(6, 0x12345678);
  const StopInfo s = runSingles(1.0f, 0.0f, {fop(S, 0x03, 6, 2, 4)}, fDivZero << 7);
  ASSERT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_EQ(s.code, 9u);
  EXPECT_EQ((f.cpu.cp0(board::cp0::Cause) >> 2) & 31, 9u);  // the handler's BREAK
  EXPECT_EQ(f.cpu.fpr(6), 0x12345678u);
  // The trap records the cause but leaves the sticky flag clear; setting it is left to the
  // handler.
  EXPECT_EQ(causeBits(), fDivZero);
  EXPECT_EQ(flagBits(), 0u);
}

TEST_F(FpuTest, UnhandledFpuTrapStopsWithFpe) {
  const StopInfo s = runSingles(1.0f, 0.0f, {fop(S, 0x03, 6, 2, 4)}, fDivZero << 7);
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  EXPECT_EQ(s.code, 15u);
}

TEST_F(FpuTest, CtcWithAnEnabledCauseTraps) {
  // Sets the invalid cause together with its enable. The write itself must trap, with no
  // arithmetic involved.
  f.cpu.setGpr(t0, (fInvalid << 12) | (fInvalid << 7));
  const StopInfo s = runProgram({ctc1(t0, 31), brk(1)});
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  EXPECT_EQ(s.code, 15u);
}

TEST_F(FpuTest, RoundingModesAndDirectedConversions) {
  struct Case {
    uint32_t mode;
    uint32_t funct;
    float in;
    int32_t out;
  };
  // The mode is the low two bits of FCR31: 0 nearest, 1 toward zero, 2 up, 3 down. Nearest breaks
  // ties to even, so 2.5 gives 2 and 3.5 gives 4. The directed functs have to ignore the mode they
  // are given.
  const Case cases[] = {
      {0, 0x24, 2.5f, 2},   {0, 0x24, -2.5f, -2}, {0, 0x24, 3.5f, 4},   {1, 0x24, 2.7f, 2},
      {1, 0x24, -2.7f, -2}, {2, 0x24, 2.1f, 3},   {2, 0x24, -2.7f, -2}, {3, 0x24, 2.7f, 2},
      {3, 0x24, -2.1f, -3}, {2, 0x0C, 2.5f, 2},  // round.w ignores the mode
      {0, 0x0D, -2.7f, -2},                      // trunc.w
      {0, 0x0E, 2.1f, 3},                        // ceil.w
      {0, 0x0F, -2.1f, -3},                      // floor.w
  };
  for (const Case& c : cases) {
    runSingles(c.in, 0, {fop(S, c.funct, 6, 2)}, c.mode);
    EXPECT_EQ(static_cast<int32_t>(f.cpu.fpr(6)), c.out) << c.mode << " " << c.in;
    EXPECT_EQ(causeBits(), fInexact);
  }
  // The mode also rounds arithmetic: 1/3 up and down differ in the last bit.
  runSingles(1.0f, 3.0f, {fop(S, 0x03, 6, 2, 4)}, 2);
  const uint32_t up = static_cast<uint32_t>(f.cpu.fpr(6));
  runSingles(1.0f, 3.0f, {fop(S, 0x03, 6, 2, 4)}, 3);
  // Positive singles that are neighbours have consecutive bit patterns, so one unit in the last
  // place is a difference of 1.
  EXPECT_EQ(up, static_cast<uint32_t>(f.cpu.fpr(6)) + 1);
}

// 3e9 is above 2147483647. The result is the largest positive integer, and the cause is invalid
// alone, without inexact.
TEST_F(FpuTest, OutOfRangeConversionIsInvalid) {
  runSingles(3e9f, 0, {fop(S, 0x24, 6, 2)});
  EXPECT_EQ(static_cast<uint32_t>(f.cpu.fpr(6)), 0x7FFFFFFFu);
  EXPECT_EQ(causeBits(), fInvalid);
}

TEST_F(FpuTest, ConversionsBetweenFormats) {
  // The program uses f1, f3 and f5 as registers of their own, which needs FR = 1.
  f.cpu.cp0Write(board::cp0::Status, f.cpu.cp0(board::cp0::Status) | (1u << 26));  // FR = 1
  f.cpu.setGpr(t0, static_cast<uint64_t>(-7));
  f.cpu.setGpr(t1, 0x0020000000000001ull);                                      // 2^53 + 1: not exact in D
  const StopInfo s = runProgram({mtc1(t0, 1), fop(W, 0x21, 2, 1),               // cvt.d.w f2 = -7.0
                                 fop(D, 0x20, 3, 2),                            // cvt.s.d f3 = -7.0f
                                 0x11u << 26 | 5u << 21 | t1 << 16 | 4u << 11,  // dmtc1 t1, f4
                                 fop(L, 0x21, 5, 4),                            // cvt.d.l f5
                                 brk(1)});
  ASSERT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.fpr(2), bitsOf(-7.0));
  EXPECT_EQ(static_cast<uint32_t>(f.cpu.fpr(3)), bitsOf(-7.0f));
  EXPECT_EQ(f.cpu.fpr(5), bitsOf(9007199254740992.0));
  // Describes the last conversion alone, as each one replaces the cause bits. 2^53 + 1 lies
  // halfway between two doubles and rounds to the even one, 2^53.
  EXPECT_EQ(causeBits(), fInexact);
}

TEST_F(FpuTest, ComparesSetTheConditionForBc1) {
  const float nan = std::bit_cast<float>(0x7FBFFFFFu);
  struct Case {
    float a, b;
    uint32_t cond;
    bool result;
    uint32_t exceptions;
  };
  // The condition is a sum of bits: 1 true if unordered, 2 if equal, 4 if less, and 8 to signal
  // invalid when unordered. So 0x3 is true for a NaN, while 0xA is false and signals.
  const Case cases[] = {
      {1, 2, 0xC, true, 0},                                    // c.lt
      {2, 1, 0xC, false, 0},          {2, 2, 0x2, true, 0},    // c.eq
      {nan, 1, 0x2, false, 0},        {nan, 1, 0x3, true, 0},  // c.ueq
      {nan, 1, 0xA, false, fInvalid},                          // c.seq signals on unordered
      {1, 2, 0x6, true, 0},                                    // c.ole
  };
  for (const Case& c : cases) {
    // t3 = 1 when BC1T is taken.
    runSingles(c.a, c.b, {fop(S, 0x30 | c.cond, 0, 2, 4), addiu(t3, zero, 0), bc1t(2), nop(), addiu(t3, zero, 1)});
    // A taken branch skips the ADDIU that would set t3 to 1, so 0 means taken.
    const bool taken = f.cpu.gpr(t3) == 0;
    EXPECT_EQ(taken, c.result) << c.a << " " << c.b << " cond " << c.cond;
    EXPECT_EQ((f.cpu.fcr31() >> 23) & 1, c.result ? 1u : 0u);
    EXPECT_EQ(causeBits(), c.exceptions);
  }
}

TEST_F(FpuTest, Fr0PairsOddRegistersWithTheEvenOnesHighWord) {
  f.cpu.setGpr(t0, 0x11111111);
  f.cpu.setGpr(t1, 0x22222222);
  runProgram({mtc1(t0, 0), mtc1(t1, 1), mfc1(t2, 1), brk(1)});
  // With FR = 0 the move to f1 lands in the upper half of f0, and reading f1 back takes it from
  // there.
  EXPECT_EQ(f.cpu.fpr(0), 0x2222222211111111ull);
  EXPECT_EQ(f.cpu.gpr(t2), 0x22222222u);

  f.cpu.cp0Write(board::cp0::Status, f.cpu.cp0(board::cp0::Status) | (1u << 26));
  // Clears the upper half left by the first program. With FR = 1 a move to f1 must not touch f0,
  // so the full 64 bits can be compared.
  f.cpu.setFpr(0, 0);
  runProgram({mtc1(t0, 0), mtc1(t1, 1), brk(1)});
  EXPECT_EQ(f.cpu.fpr(0), 0x11111111u);
  // Just the low half is compared, as the upper half of f1 was not cleared first.
  EXPECT_EQ(static_cast<uint32_t>(f.cpu.fpr(1)), 0x22222222u);
}

TEST_F(FpuTest, ControlRegisters) {
  f.cpu.setGpr(t0, 0xFFFFFFFF);
  runProgram({ctc1(zero, 31), cfc1(t1, 0), ctc1(t0, 31), brk(1)});
  EXPECT_EQ(f.cpu.gpr(t1), f.cpu.fcr0());
  // Writing every bit sets the unimplemented cause, which always traps.
  EXPECT_EQ(f.cpu.fcr31(), 0x0183FFFFu);
}

}  // namespace
