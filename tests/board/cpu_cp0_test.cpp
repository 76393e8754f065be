// CP0 registers: writable bits, read-only registers, Random/Wired, software
// interrupts, and the power-on state the monitor relies on.
#include "tests/board/cpu_fixture.h"

using namespace mips;
using board::StopInfo;
namespace cp0 = board::cp0;

namespace {

// Each case starts a fresh CPU, zeroes the register behind the program's back, then lets MTC0
// write 32 one bits and compares what reads back. Bits the register does not implement stay 0:
// Status loses bits 23, 21 and 19, for instance. EPC, EntryHi and Status are expected with their
// upper halves set as well, so the 32-bit value must arrive sign-extended.
TEST(CpuCp0, WritesKeepOnlyWritableBits) {
  struct Case {
    unsigned reg;
    uint64_t expected;
  };
  const Case cases[] = {
      {cp0::Index, 0x3F},
      {cp0::EntryLo0, 0x3FFFFFFF},
      {cp0::PageMask, 0x01FFE000},
      {cp0::EntryHi, 0xFFFFFFFFFFFFE0FFull},
      {cp0::Status, 0xFFFFFFFFFF57FFFFull},
      {cp0::Cause, 0x300},
      {cp0::EPC, 0xFFFFFFFFFFFFFFFFull},
      {cp0::BadVAddr, 0},
      {cp0::PRId, 0x0B22},
      {cp0::WatchHi, 0xF},
      {cp0::TagLo, 0x0FFFFFC0},
  };
  for (const Case& c : cases) {
    CpuFixture f;
    f.cpu.setCp0Raw(c.reg, 0);
    // The raw zero above also wipes this read-only register. Its value is put back, so that
    // reading 0x0B22 at the end proves MTC0 left it alone.
    if (c.reg == cp0::PRId) f.cpu.setCp0Raw(c.reg, 0x0B22);
    f.cpu.setGpr(t0, 0xFFFFFFFF);
    f.code({mtc0(t0, c.reg), brk(1)});
    f.cpu.run(10);
    // The BREAK that ends the run records its own ExcCode in Cause, so just the interrupt-pending
    // byte is compared.
    if (c.reg == cp0::Cause) {
      EXPECT_EQ(f.cpu.cp0(c.reg) & 0x0000FF00u, c.expected);
    } else {
      EXPECT_EQ(f.cpu.cp0(c.reg), c.expected) << c.reg;
    }
  }
}

// Three NOPs take Random from 31 to 28, where it equals Wired. The fourth step, the BREAK itself,
// must wrap to 31 instead of going on to 27.
TEST(CpuCp0, WiredResetsRandomWhichCountsDownToIt) {
  CpuFixture f;
  f.code({nop(), nop(), nop(), brk(1)});
  f.cpu.cp0Write(cp0::Wired, 28);
  EXPECT_EQ(f.cpu.cp0(cp0::Random), 31u);
  f.cpu.run(3);
  EXPECT_EQ(f.cpu.cp0(cp0::Random), 28u);
  f.cpu.run(1);
  EXPECT_EQ(f.cpu.cp0(cp0::Random), 31u);
}

TEST(CpuCp0, SoftwareInterruptIsTakenWhenEnabled) {
  CpuFixture f;
  f.installed.insert(0x80000180);
  f.put(0x80000180, {brk(4)});
  f.cpu.cp0Write(cp0::Status, f.cpu.cp0(cp0::Status) | 0x0101);  // IM0, IE
  f.cpu.setGpr(t0, 0x100);
  f.code({nop(), mtc0(t0, cp0::Cause), nop(), brk(1)});
  const StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.code, 4u);
  // MTC0 at +4 makes the interrupt pending, and it is taken before the NOP at +8, not one
  // instruction later. The handler's BREAK ends the run without replacing this EPC.
  EXPECT_EQ(f.cpu.cp0(cp0::EPC), 0xFFFFFFFF80010008ull);
}

TEST(CpuCp0, PowerOnState) {
  for (bool be : {true, false}) {
    CpuFixture f(be);
    f.cpu.setGpr(5, 3);
    f.cpu.powerOn();
    EXPECT_EQ(f.cpu.gpr(5), 0u);
    EXPECT_EQ(f.cpu.pc(), 0xFFFFFFFFBFC00000ull);
    EXPECT_EQ(f.cpu.cp0(cp0::Random), 31u);
    EXPECT_EQ((f.cpu.cp0(cp0::Config) >> 15) & 1, be ? 1u : 0u);
    EXPECT_EQ(f.cpu.cp0(cp0::Status) & 0x30000007, 0x30000000u);  // CU0, CU1; not EXL/ERL/IE
    EXPECT_EQ(f.cpu.bigEndian(), be);
    // The fixture passes the byte order to the CPU alone, so a match here shows that the CPU hands
    // it on to the memory.
    EXPECT_EQ(f.mem.bigEndian(), be);
  }
}

TEST(CpuCp0, RawWritesSkipSideEffects) {
  CpuFixture f;
  f.cpu.setCp0Raw(cp0::BadVAddr, 0x1234);
  EXPECT_EQ(f.cpu.cp0(cp0::BadVAddr), 0x1234u);
  f.cpu.setCp0Raw(cp0::Cause, 0x8000);  // timer pending stays pending
  // An ordinary write to Compare would acknowledge the timer and clear bit 15 of Cause.
  f.cpu.setCp0Raw(cp0::Compare, 5);
  EXPECT_EQ(f.cpu.cp0(cp0::Cause), 0x8000u);
}

TEST(CpuCp0, SixtyFourBitOperationsAreReservedInThirtyTwoBitUserMode) {
  CpuFixture f;
  // Maps the page at 0x00400000 to physical 0x10000, where the code lies, since user mode can't
  // fetch from 0x80010000. The low bits 7 mean dirty, valid and global. The odd page has its
  // global bit set too, because an entry ignores the ASID only when both halves do.
  f.cpu.setTlbEntry(0, {0, 0x00400000, (0x10000 >> 12) << 6 | 6 | 1, 1});
  f.put(0x80010000, {r(0x2D, t1, t0, t0), brk(1)});  // DADDU
  f.setPc(0x00400000);
  f.cpu.cp0Write(cp0::Status, (f.cpu.cp0(cp0::Status) & ~0xFFull) | 0x10);  // user, UX = 0
  EXPECT_EQ(f.cpu.run(10).code, 10u);
  f.cpu.cp0Write(cp0::Status, (f.cpu.cp0(cp0::Status) & ~0xFFull) | 0x30);  // user, UX = 1
  f.setPc(0x00400000);
  EXPECT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
}

}  // namespace

namespace {

TEST(CpuCp0, CacheOperationsAreAcceptedInKernelModeOnly) {
  CpuFixture f;
  const uint32_t cacheOp = i(0x2F, 0x19, t0, 0);  // hit write-back, data
  f.code({lui(t0, 0x8002), cacheOp, brk(1)});
  EXPECT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
  f.cpu.setTlbEntry(0, {0, 0x00400000, (0x10000 >> 12) << 6 | 6 | 1, 1});
  f.setPc(0x00400000);
  f.cpu.cp0Write(cp0::Status, (f.cpu.cp0(cp0::Status) & ~0x100000FFull) | 0x10);  // user, CU0 off
  const StopInfo s = f.cpu.run(10);
  // Coprocessor 0 unusable. The same words ran to the BREAK in kernel mode; here the LUI at
  // 0x00400000 passes and the cache operation after it faults.
  EXPECT_EQ(s.code, 11u);
  EXPECT_EQ(s.pc, 0x00400004u);
}

}  // namespace

namespace {

TEST(CpuCp0, ErrorLevelMapsKusegDirectlyAndEretLeavesIt) {
  CpuFixture f;
  f.cpu.cp0Write(cp0::Status, f.cpu.cp0(cp0::Status) | 4);  // ERL
  EXPECT_EQ(f.cpu.translate(0x00012340, true), 0x12340u);
  f.cpu.cp0Write(cp0::ErrorEPC, 0xFFFFFFFF80010010ull);
  f.cpu.cp0Write(cp0::EPC, 0xFFFFFFFF80010020ull);
  // ErrorEPC points at +0x10, which holds BREAK 4. EPC points at +0x20, past the last word, and
  // falling through the ERET would give code 1, so the code tells which path was taken.
  f.code({eret(), brk(1), brk(2), brk(3), brk(4), brk(5)});
  const StopInfo s = f.cpu.run(10);
  EXPECT_EQ(s.code, 4u);  // at ErrorEPC, not EPC
  EXPECT_EQ(f.cpu.cp0(cp0::Status) & 4, 0u);
  // With ERL clear, kuseg goes through the TLB again, and no entry was set.
  EXPECT_EQ(f.cpu.translate(0x00012340, false), std::nullopt);
}

}  // namespace
