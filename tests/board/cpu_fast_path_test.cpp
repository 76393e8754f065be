// The interpreter's fast paths: runs of decoded code and host pages for data
// give the same results as one instruction at a time, and give way where the
// program changes what they rely on (code, watchpoints, misaligned PCs).
#include <vector>

#include "tests/board/cpu_fixture.h"

using namespace mips;
using board::StopInfo;
namespace cp0 = board::cp0;

namespace {

constexpr uint32_t kGeneral = 0x80000180;

constexpr uint32_t andi(uint32_t rt, uint32_t rs, int32_t imm) { return i(0x0C, rt, rs, imm); }
constexpr uint32_t jalr(uint32_t rs) { return r(0x09, ra, rs, 0); }

// lui + ori putting a 32-bit value in a register.
std::vector<uint32_t> li(uint32_t reg, uint32_t value) {
  return {lui(reg, static_cast<int32_t>(value >> 16)), ori(reg, reg, value & 0xFFFF)};
}

void putWords(CpuFixture& f, uint32_t vaddr, const std::vector<uint32_t>& words) {
  for (uint32_t w : words) {
    f.mem.write32(vaddr & 0x1FFFFFFF, w);
    vaddr += 4;
  }
}

TEST(CpuFastPath, MisalignedJumpInsideThePageIsAnAddressError) {
  CpuFixture f;
  std::vector<uint32_t> code = li(t0, CpuFixture::kCode + 0x12);
  code.insert(code.end(), {jr(t0), nop(), nop(), brk(1)});
  putWords(f, CpuFixture::kCode, code);
  const StopInfo s = f.cpu.run(100);
  EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
  EXPECT_EQ(s.code, 4u);  // AdEL
  EXPECT_EQ(f.cpu.cp0(cp0::BadVAddr), 0xFFFFFFFF80010012ull);
}

// The program writes a routine into a data page it has stored to before,
// calls it, rewrites its first instruction and calls it again.
TEST(CpuFastPath, StoresIntoAPageThatBecameCodeInvalidateIt) {
  CpuFixture f;
  constexpr uint32_t kRoutine = 0x80030000;
  std::vector<uint32_t> code = li(s0, kRoutine);
  const auto append = [&](std::vector<uint32_t> more) { code.insert(code.end(), more.begin(), more.end()); };
  append(li(t1, addiu(t0, zero, 1)));
  append({sw(t1, 0, s0)});
  append(li(t1, jr(ra)));
  append({sw(t1, 4, s0), sw(zero, 8, s0), jalr(s0), nop()});
  append({addu(s1, t0, zero)});
  append(li(t1, addiu(t0, zero, 2)));
  append({sw(t1, 0, s0), jalr(s0), nop(), brk(1)});
  putWords(f, CpuFixture::kCode, code);
  const StopInfo s = f.cpu.run(1000);
  ASSERT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(s1), 1u);
  EXPECT_EQ(f.cpu.gpr(t0), 2u);
}

TEST(CpuFastPath, WatchpointArmedAfterThePageWasUsedStillFires) {
  struct Case {
    uint32_t access;
    uint32_t watchBits;
  };
  const Case cases[] = {{lw(t1, 0, s0), 2}, {sw(t1, 0, s0), 1}};
  for (const Case& c : cases) {
    CpuFixture f;
    std::vector<uint32_t> code = li(s0, 0x80020000);
    code.insert(code.end(), {c.access, mtc0(t2, cp0::WatchLo), c.access, brk(1)});
    putWords(f, CpuFixture::kCode, code);
    f.cpu.setGpr(t2, 0x20000 | c.watchBits);
    const StopInfo s = f.cpu.run(100);
    EXPECT_EQ(s.kind, StopInfo::Kind::Exception);
    EXPECT_EQ(s.code, 23u);  // Watch
    EXPECT_EQ(s.pc, 0xFFFFFFFF80010010ull);
  }
}

// A loop with loads, stores, a branch-likely, system calls and a periodic
// timer interrupt, both handled at the general vector.
void loopWithExceptions(CpuFixture& f) {
  f.installed.insert(kGeneral);
  std::vector<uint32_t> code = li(s0, 0x80020000);
  // clang-format off
  code.insert(code.end(), {
      addiu(s1, zero, 300),
      lw(t0, 0, s0),          // loop:
      addiu(t0, t0, 3),
      sw(t0, 0, s0),
      andi(t1, s1, 7),
      bnel(t1, zero, 2),      // to the decrement; the slot runs only when taken
      addiu(s2, s2, 1),
      syscall(),
      addiu(s1, s1, -1),
      bne(s1, zero, -9),      // to loop
      addu(s4, s4, t0),
      brk(1),
  });
  putWords(f, CpuFixture::kCode, code);
  putWords(f, kGeneral, {
      mfc0(k1, cp0::Cause),
      andi(k1, k1, 0x7C),
      beq(k1, zero, 6),       // to the timer part
      nop(),
      mfc0(k0, cp0::EPC),     // a system call: skip it
      addiu(k0, k0, 4),
      mtc0(k0, cp0::EPC),
      addiu(s3, s3, 1),
      eret(),
      mfc0(k0, cp0::Count),   // the timer: next tick in 37 counts
      addiu(k0, k0, 37),
      mtc0(k0, cp0::Compare),
      addiu(s5, s5, 1),
      eret(),
  });
  // clang-format on
  f.cpu.cp0Write(cp0::Count, 0);
  f.cpu.cp0Write(cp0::Compare, 37);
  f.cpu.cp0Write(cp0::Status, f.cpu.cp0(cp0::Status) | 0x8001);
}

struct Snapshot {
  uint64_t retired, pc, count, epc, cause;
  std::vector<uint64_t> gprs;
  uint32_t data;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(CpuFixture& f) {
  Snapshot s{f.cpu.retired(),       f.cpu.pc(), f.cpu.cp0(cp0::Count), f.cpu.cp0(cp0::EPC),
             f.cpu.cp0(cp0::Cause), {},         f.mem.read32(0x20000)};
  for (unsigned r = 0; r < 32; ++r) s.gprs.push_back(f.cpu.gpr(r));
  return s;
}

TEST(CpuFastPath, AnySplitOfTheBudgetEndsInTheSameState) {
  CpuFixture whole;
  loopWithExceptions(whole);
  ASSERT_EQ(whole.cpu.run(1'000'000).kind, StopInfo::Kind::Break);
  const Snapshot expected = snapshot(whole);
  EXPECT_EQ(whole.cpu.gpr(s1), 0u);
  EXPECT_EQ(whole.cpu.gpr(s2), 263u);  // 300 passes, 37 of them with s1 a multiple of 8
  EXPECT_EQ(whole.cpu.gpr(s3), 37u);
  EXPECT_EQ(whole.mem.read32(0x20000), 900u);
  EXPECT_GT(whole.cpu.gpr(s5), 20u);

  for (uint64_t largest : {1u, 2u, 5u, 9u, 64u}) {
    CpuFixture split;
    loopWithExceptions(split);
    StopInfo s;
    uint64_t budget = 0;
    do {
      budget = budget % largest + 1;
      s = split.cpu.run(budget);
    } while (s.kind == StopInfo::Kind::Budget);
    ASSERT_EQ(s.kind, StopInfo::Kind::Break) << "budgets up to " << largest;
    EXPECT_TRUE(snapshot(split) == expected) << "budgets up to " << largest;
  }
}

TEST(CpuFastPath, StepOneMatchesAWholeRun) {
  CpuFixture whole, stepped;
  loopWithExceptions(whole);
  loopWithExceptions(stepped);
  ASSERT_EQ(whole.cpu.run(1'000'000).kind, StopInfo::Kind::Break);
  StopInfo s;
  do {
    s = stepped.cpu.stepOne();
  } while (s.kind == StopInfo::Kind::None);
  ASSERT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_TRUE(snapshot(stepped) == snapshot(whole));
}

}  // namespace
