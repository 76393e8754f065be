// Exceptions: EPC and BD (also in delay slots), vectors, the stop when the
// program has no handler, ERET, overflow and traps, and the timer interrupt.
#include "tests/board/cpu_fixture.h"

using namespace mips;
using board::StopInfo;
namespace cp0 = board::cp0;

namespace {

// General exception vector while Status.BEV is 0. It is kept as 32 bits because the
// installed-handler query takes a 32-bit address; the CPU reports the same place sign-extended.
constexpr uint32_t kGeneral = 0x80000180;

// ExcCode sits in bits 6..2 of Cause, so a Cause of 0x30 gives 12, arithmetic overflow.
uint32_t excCode(const board::Cpu& cpu) { return (cpu.cp0(cp0::Cause) >> 2) & 31; }
bool bd(const board::Cpu& cpu) { return cpu.cp0(cp0::Cause) & 0x80000000u; }

// An overflowing ADD at +8, in a delay slot or not.
void overflowProgram(CpuFixture& f, bool inDelaySlot) {
  // The ADD is the fourth word, at +0xC, right after the branch or NOP at +8. It doubles
  // 0x7FFF0000, and 0xFFFE0000 does not fit in a signed 32-bit result. The branch goes to the
  // BREAK at +0x18, which is reached only if the ADD fails to trap.
  f.code({lui(t0, 0x7FFF), addiu(t1, zero, 0x7FFF), inDelaySlot ? beq(zero, zero, 3) : nop(), add(t2, t0, t0), nop(),
          nop(), brk(1)});
}

// With no handler installed the exception becomes a stop instead of a jump to the vector. Cause
// describes the fault, while EPC, Status and the registers keep what the program had in them. The
// odd values put in EPC and k0 beforehand make a stray write visible.
TEST(CpuException, UnhandledExceptionStopsWithoutTouchingProgramState) {
  for (bool slot : {false, true}) {
    CpuFixture f;
    overflowProgram(f, slot);
    f.cpu.setCp0Raw(cp0::EPC, 0x1111);
    f.cpu.setGpr(k0, 0x2222);
    const uint64_t status = f.cpu.cp0(cp0::Status);
    const StopInfo s = f.cpu.run(100);
    EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
    EXPECT_EQ(s.code, 12u);  // Ov
    EXPECT_EQ(s.delaySlot, slot);
    // A fault in a delay slot is reported at the branch, 4 bytes earlier, because execution can
    // only restart correctly from there.
    EXPECT_EQ(s.pc, slot ? 0xFFFFFFFF80010008ull : 0xFFFFFFFF8001000Cull);
    EXPECT_EQ(f.cpu.pc(), s.pc);
    EXPECT_EQ(excCode(f.cpu), 12u);
    EXPECT_EQ(bd(f.cpu), slot);
    EXPECT_EQ(f.cpu.cp0(cp0::EPC), 0x1111u);
    EXPECT_EQ(f.cpu.gpr(k0), 0x2222u);
    EXPECT_EQ(f.cpu.cp0(cp0::Status), status);
    EXPECT_EQ(f.cpu.gpr(t2), 0u);
  }
}

// With the vector installed, the same fault is delivered: EPC is written, EXL is set and execution
// moves to the handler. BREAK stops the run even inside the handler, and EPC still describes the
// ADD at that point.
TEST(CpuException, InstalledHandlerGetsExactEpcAndBd) {
  for (bool slot : {false, true}) {
    CpuFixture f;
    overflowProgram(f, slot);
    f.installed.insert(kGeneral);
    f.put(kGeneral, {brk(7)});
    const StopInfo s = f.cpu.run(100);
    ASSERT_EQ(s.kind, StopInfo::Kind::Break);
    EXPECT_EQ(s.code, 7u);
    EXPECT_EQ(s.pc, 0xFFFFFFFF80000180ull);
    EXPECT_EQ(f.cpu.cp0(cp0::EPC), slot ? 0xFFFFFFFF80010008ull : 0xFFFFFFFF8001000Cull);
    EXPECT_NE(f.cpu.cp0(cp0::Status) & 2, 0u);
  }
}

TEST(CpuException, BdIsSetForADelaySlotFaultDeliveredToTheProgram) {
  CpuFixture f;
  overflowProgram(f, true);
  f.installed.insert(kGeneral);
  // The handler copies Cause into t3 before stopping.
  f.put(kGeneral, {mfc0(t3, cp0::Cause), brk(7)});
  ASSERT_EQ(f.cpu.run(100).kind, StopInfo::Kind::Break);
  EXPECT_NE(f.cpu.gpr(t3) & 0x80000000u, 0u);
  EXPECT_EQ((f.cpu.gpr(t3) >> 2) & 31, 12u);
}

TEST(CpuException, SyscallHandlerReturnsWithEret) {
  CpuFixture f;
  f.installed.insert(kGeneral);
  f.code({syscall(), addiu(t0, zero, 1), brk(1)});
  // Handler: EPC += 4, count in t1, return.
  f.put(kGeneral, {mfc0(k0, cp0::EPC), addiu(k0, k0, 4), mtc0(k0, cp0::EPC), addiu(t1, t1, 1), eret()});
  ASSERT_EQ(f.cpu.run(100).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t1), 1u);
  EXPECT_EQ(f.cpu.gpr(t0), 1u);
  EXPECT_EQ(f.cpu.cp0(cp0::Status) & 2, 0u);
  EXPECT_EQ(excCode(f.cpu), 9u);  // from the final BREAK stop
}

TEST(CpuException, BootstrapVectorsWhenBevIsSet) {
  CpuFixture f;
  f.cpu.cp0Write(cp0::Status, f.cpu.cp0(cp0::Status) | (1u << 22));
  f.code({syscall()});
  const StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  uint32_t asked = 0;
  // Replaces the fixture's query with one that records the address the CPU asks about. Answering
  // false keeps the run a plain stop, so no code is needed at the vector. The lambda refers to a
  // local variable, which must outlive the run.
  f.cpu.setVectorInstalled([&](uint32_t v) {
    asked = v;
    return false;
  });
  f.setPc(CpuFixture::kCode);
  f.cpu.run(10);
  // The bootstrap base 0xBFC00200 plus the general offset 0x180.
  EXPECT_EQ(asked, 0xBFC00380u);
}

TEST(CpuException, AddressErrorsSetBadVAddr) {
  struct Case {
    uint32_t insn;
    uint32_t code;
  };
  const Case cases[] = {{lw(t1, 2, t0), 4}, {sw(t1, 1, t0), 5}};
  for (const Case& c : cases) {
    CpuFixture f;
    f.code({lui(t0, 0x8002), c.insn, brk(1)});
    const StopInfo s = f.cpu.run(10);
    EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
    EXPECT_EQ(s.code, c.code);
    // The load uses 0x80020002 and the store 0x80020001, neither a multiple of 4. BadVAddr is set
    // although the exception ends in a stop and is not delivered.
    EXPECT_EQ(f.cpu.cp0(cp0::BadVAddr), 0xFFFFFFFF80020000ull + (c.code == 4 ? 2 : 1));
  }
}

TEST(CpuException, KernelAddressFromUserModeFaults) {
  CpuFixture f;
  // EXL and ERL are among the cleared bits; either one would keep the CPU in kernel mode whatever
  // the mode field says.
  f.cpu.cp0Write(cp0::Status, (f.cpu.cp0(cp0::Status) & ~0x1Full) | 0x10);  // user mode
  const StopInfo s = f.cpu.run(10);                                         // fetch at 0x80010000 itself
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  EXPECT_EQ(s.code, 4u);
}

// A trap whose condition is false falls through to the BREAK. With t0 = 5, TGEI against 5 covers
// the equal case, which must fire.
TEST(CpuException, ConditionalTrapsFireOnlyWhenTrue) {
  struct Case {
    uint32_t insn;
    bool fires;
  };
  const Case cases[] = {
      {r(0x34, 0, t0, t0), true},   // TEQ t0,t0
      {r(0x36, 0, t0, t0), false},  // TNE t0,t0
      {i(1, 0x0A, t0, 0), false},   // TLTI t0,0 (t0 = 5)
      {i(1, 0x08, t0, 5), true},    // TGEI t0,5
  };
  for (const Case& c : cases) {
    CpuFixture f;
    f.code({addiu(t0, zero, 5), c.insn, brk(1)});
    const StopInfo s = f.cpu.run(10);
    EXPECT_EQ(s.kind, c.fires ? StopInfo::Kind::Exception : StopInfo::Kind::Break);
    if (c.fires) {
      EXPECT_EQ(s.code, 13u);
    }
  }
}

TEST(CpuException, ReservedInstructionAndUnusableCoprocessor) {
  CpuFixture f;
  f.code({0x1Fu << 26});  // a reserved primary opcode
  EXPECT_EQ(f.cpu.run(10).code, 10u);
  CpuFixture g;
  g.cpu.cp0Write(cp0::Status, g.cpu.cp0(cp0::Status) & ~(1ull << 29));
  g.code({mtc1(t0, 0)});
  const StopInfo s = g.cpu.run(10);
  EXPECT_EQ(s.code, 11u);
  // The CE field of Cause names the coprocessor that was refused, here 1.
  EXPECT_EQ((g.cpu.cp0(cp0::Cause) >> 28) & 3, 1u);
}

TEST(CpuException, CountCompareRaisesTheTimerInterrupt) {
  CpuFixture f;
  f.installed.insert(kGeneral);
  f.put(kGeneral, {mfc0(t3, cp0::Cause), brk(5)});
  // Loop forever; interrupts on with IM7.
  f.code({beq(zero, zero, -1), nop()});
  f.cpu.cp0Write(cp0::Count, 0);
  f.cpu.cp0Write(cp0::Compare, 50);
  // Enabled last, after the Compare write has cleared any pending timer interrupt. Count gains one
  // per two instructions, so the match at 50 comes after about 100, well within the budget of
  // 1000.
  f.cpu.cp0Write(cp0::Status, f.cpu.cp0(cp0::Status) | 0x8001);
  const StopInfo s = f.cpu.run(1000);
  ASSERT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_EQ(s.code, 5u);
  EXPECT_NE(f.cpu.gpr(t3) & 0x8000u, 0u);
  EXPECT_EQ((f.cpu.gpr(t3) >> 2) & 31, 0u);
  // Dropping bit 2 accepts both addresses of the two-instruction loop, so the test does not depend
  // on the exact one.
  EXPECT_EQ(f.cpu.cp0(cp0::EPC) & ~uint64_t(4), 0xFFFFFFFF80010000ull);
  EXPECT_FALSE(f.cpu.gpr(t3) & 0x80000000u);  // never taken in a delay slot
  // Writing Compare acknowledges it.
  f.cpu.cp0Write(cp0::Compare, 10);
  EXPECT_EQ(f.cpu.cp0(cp0::Cause) & 0x8000u, 0u);
}

TEST(CpuException, CountIsFrozenWhileNotRunning) {
  CpuFixture f;
  f.code({beq(zero, zero, -1), nop()});
  f.cpu.cp0Write(cp0::Count, 100);
  EXPECT_EQ(f.cpu.cp0(cp0::Count), 100u);
  EXPECT_EQ(f.cpu.cp0(cp0::Count), 100u);
  f.cpu.run(200);
  // 200 instructions add 100 to the starting 100. Reading the register between runs adds nothing.
  EXPECT_EQ(f.cpu.cp0(cp0::Count), 200u);  // one tick per two instructions
  EXPECT_EQ(f.cpu.cp0(cp0::Count), 200u);
}

}  // namespace

namespace {

// The watch compares physical addresses by doubleword and by kind of access. The load from 0x20000
// is outside it, the store to 0x20008 is of the wrong kind, and the load from 0x2000C lies in the
// watched doubleword and fires.
TEST(CpuException, WatchpointOnALoadAddress) {
  CpuFixture f;
  f.cpu.cp0Write(cp0::WatchLo, 0x20008 | 2);  // physical 0x20008, reads
  f.code({lui(t0, 0x8002), lw(t1, 0, t0), sw(t1, 8, t0), lw(t1, 12, t0), brk(1)});
  StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  EXPECT_EQ(s.code, 23u);
  EXPECT_EQ(s.pc, 0xFFFFFFFF8001000Cull);  // the store to the same doubleword did not trigger
}

}  // namespace
