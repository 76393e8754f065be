// Instruction flow: delay slots, branch-likely nullification, budgets,
// stepping, BREAK stops and decoded-code invalidation.
#include "tests/board/cpu_fixture.h"

using namespace mips;
using board::StopInfo;

namespace {

// The branch at +4 jumps to the BREAK at +0x10. The slot at +8 sets t1 either way, while t2 at
// +0xC is set just when the branch falls through.
TEST(CpuFlow, DelaySlotRunsWhetherOrNotTheBranchIsTaken) {
  for (bool taken : {true, false}) {
    CpuFixture f;
    f.code({addiu(t0, zero, taken ? 0 : 1), beq(t0, zero, 2), addiu(t1, zero, 7),  // delay slot
            addiu(t2, zero, 1),                                                    // skipped when taken
            brk(1)});
    const StopInfo s = f.cpu.run(100);
    ASSERT_EQ(s.kind, StopInfo::Kind::Break);
    EXPECT_EQ(f.cpu.gpr(t1), 7u);
    EXPECT_EQ(f.cpu.gpr(t2), taken ? 0u : 1u);
  }
}

// Comparing zero with itself makes BEQL taken and BNEL not taken. Both paths reach the BREAK, and
// t1 keeps its initial 0 when the slot is skipped.
TEST(CpuFlow, BranchLikelyNullifiesItsDelaySlotWhenNotTaken) {
  struct Case {
    uint32_t branch;
    uint64_t t1;
  };
  const Case cases[] = {
      {beql(zero, zero, 2), 7},  // taken: slot runs
      {bnel(zero, zero, 2), 0},  // not taken: slot skipped
  };
  for (const Case& c : cases) {
    CpuFixture f;
    f.code({c.branch, addiu(t1, zero, 7), nop(), brk(1)});
    ASSERT_EQ(f.cpu.run(100).kind, StopInfo::Kind::Break);
    EXPECT_EQ(f.cpu.gpr(t1), c.t1);
  }
}

// A budget of 1 still runs two instructions here. Stopping in between would leave a jump pending
// that the PC alone can't describe, so the run ends at the target, +0x10.
TEST(CpuFlow, BudgetNeverStopsBetweenABranchAndItsDelaySlot) {
  CpuFixture f;
  f.code({beq(zero, zero, 3), addiu(t1, zero, 5), nop(), nop(), brk(1)});
  const StopInfo s = f.cpu.run(1);
  EXPECT_EQ(s.kind, StopInfo::Kind::Budget);
  EXPECT_EQ(f.cpu.gpr(t1), 5u);
  EXPECT_EQ(s.pc, 0xFFFFFFFF80010010ull);
  EXPECT_EQ(f.cpu.pc(), s.pc);
}

TEST(CpuFlow, StepOneTakesABranchWithItsDelaySlot) {
  CpuFixture f;
  f.code({addiu(t0, zero, 1), beq(zero, zero, 3), addiu(t1, zero, 5), nop(), nop(), brk(1)});
  StopInfo s = f.cpu.stepOne();
  // None means that the step finished with nothing to report; the PC is simply on the next
  // instruction.
  EXPECT_EQ(s.kind, StopInfo::Kind::None);
  EXPECT_EQ(s.pc, 0xFFFFFFFF80010004ull);
  s = f.cpu.stepOne();
  // The second step covers the branch at +4 and its slot at +8, and ends at the target.
  EXPECT_EQ(s.pc, 0xFFFFFFFF80010014ull);
  EXPECT_EQ(f.cpu.gpr(t1), 5u);
}

TEST(CpuFlow, BreakStopsWithItsCodeAndLeavesPcOnIt) {
  CpuFixture f;
  f.code({nop(), brk(0x1234)});
  const StopInfo s = f.cpu.run(100);
  EXPECT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_EQ(s.code, 0x1234u);
  EXPECT_EQ(s.pc, 0xFFFFFFFF80010004ull);
  EXPECT_FALSE(s.delaySlot);
  // Cause gets the breakpoint code, 9, although the stop goes to the caller and not to a handler.
  EXPECT_EQ((f.cpu.cp0(board::cp0::Cause) >> 2) & 31, 9u);
}

TEST(CpuFlow, BreakInADelaySlotReportsTheBranch) {
  CpuFixture f;
  f.code({nop(), beq(zero, zero, 4), brk(3)});
  const StopInfo s = f.cpu.run(100);
  EXPECT_EQ(s.kind, StopInfo::Kind::Break);
  EXPECT_EQ(s.code, 3u);
  EXPECT_TRUE(s.delaySlot);
  // The PC is on the branch at +4, not on the BREAK at +8, so a restart from it goes through the
  // branch again.
  EXPECT_EQ(s.pc, 0xFFFFFFFF80010004ull);
  EXPECT_EQ(f.cpu.pc(), s.pc);
  EXPECT_NE(f.cpu.cp0(board::cp0::Cause) & 0x80000000u, 0u);
}

TEST(CpuFlow, WritesToCodeAreSeenByTheNextFetch) {
  CpuFixture f;
  f.code({addiu(t0, zero, 1), brk(1)});
  ASSERT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t0), 1u);
  // This goes straight to memory and not through a CPU store, so decoded code must notice writes
  // from outside as well.
  f.code({addiu(t0, zero, 2)});  // as the monitor would
  // The first run left the PC on its BREAK, so it has to be moved back.
  f.setPc(CpuFixture::kCode);
  ASSERT_EQ(f.cpu.run(10).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t0), 2u);
}

TEST(CpuFlow, ProgramStoresIntoItsOwnCodeTakeEffect) {
  CpuFixture f;
  // Overwrites the instruction at +16 with "addiu t0, zero, 9" and runs it.
  const uint32_t patch = addiu(t0, zero, 9);
  // The store goes to 0x80010000 + 20, the word that holds "addiu t0, zero, 1". That instruction
  // comes two places after the store, so a stale decoded copy would leave 1 in t0.
  f.code({lui(t1, 0x8001), lui(t2, static_cast<int32_t>(patch >> 16)), ori(t2, t2, patch & 0xFFFF), sw(t2, 20, t1),
          nop(), addiu(t0, zero, 1), brk(1)});
  ASSERT_EQ(f.cpu.run(20).kind, StopInfo::Kind::Break);
  EXPECT_EQ(f.cpu.gpr(t0), 9u);
}

TEST(CpuFlow, RegisterZeroStaysZero) {
  CpuFixture f;
  f.code({addiu(zero, zero, 5), brk(1)});
  f.cpu.run(10);
  // The second way in: a write from outside the program must be dropped just like the ADDIU
  // result.
  f.cpu.setGpr(0, 99);
  EXPECT_EQ(f.cpu.gpr(0), 0u);
}

}  // namespace
