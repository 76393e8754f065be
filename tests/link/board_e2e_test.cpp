// End to end against the simulated board over TCP: the driver's TCP backend,
// the link and the board's ROM monitor and CPU.
#include <stdlib.h>

#include <vector>

#include <gtest/gtest.h>

#include "link/emulator_link.h"
#include "tests/support/board_fixture.h"
#include "tests/support/scaled_clock.h"
#include "vozuzo/direct_table.h"

using namespace melotax;

namespace {

constexpr uint32_t kCode = 0x80010000;
constexpr uint32_t kData = 0x80020000;

// A small program: a branch with its delay slot, a BREAK, then an endless loop.
const std::vector<uint32_t> kProgram = {
    0x24020005,  // 80010000  addiu v0, zero, 5
    0x10000002,  // 80010004  beq   zero, zero, 80010010
    0x24030007,  // 80010008    addiu v1, zero, 7     (delay slot)
    0x24030063,  // 8001000C  addiu v1, zero, 99      (skipped)
    0x00432021,  // 80010010  addu  a0, v0, v1
    0x0000000D,  // 80010014  break
    0x08004006,  // 80010018  j     80010018
    0x00000000,  // 8001001C    nop
};

constexpr uint32_t kRegV0 = 2, kRegV1 = 3, kRegA0 = 4, kRegA1 = 5;

class BoardEndToEnd : public melotax::test::ByteOrderBoardTest {
 protected:
  void SetUp() override {
    test::ByteOrderBoardTest::SetUp();
    if (HasFatalFailure()) return;
    ::setenv("VOZUZO_COM1", board().portMapping().c_str(), 1);
    LinkEnvironment env;
    env.driver = vozuzo::directDriverTable();
    env.clock = &clock;
    env.logDirectory = ::testing::TempDir();
    link = std::make_unique<EmulatorLink>(env, LinkOptions{1, 1152, false, false});
    LumOpenParams params;
    ASSERT_EQ(link->LumOpen(params), 1u) << params.errorCode;
    ASSERT_EQ(link->LumInit(), 0u);
    ASSERT_EQ(link->LumInit(), 0u);
    ASSERT_EQ(link->targetLittleEndian(), GetParam());
    writeProgram();
  }
  void TearDown() override {
    if (link) link->LumClose();
    link.reset();
    ::unsetenv("VOZUZO_COM1");
  }

  void writeProgram() {
    std::vector<uint8_t> bytes;
    for (uint32_t w : kProgram) {
      for (int i = 0; i < 4; ++i) {
        const int shift = GetParam() ? 8 * i : 8 * (3 - i);
        bytes.push_back(static_cast<uint8_t>(w >> shift));
      }
    }
    uint32_t length = static_cast<uint32_t>(bytes.size());
    ASSERT_EQ(link->LumWriteMemory(MemRequest{4, kCode}, length, bytes.data()), 0u);
  }
  uint32_t reg(uint32_t r) {
    uint32_t v = 0;
    EXPECT_EQ(link->LumGetReg(LumRegisterNumberOfSlot(static_cast<int>(r)), v), 0u);
    return v;
  }
  void setReg(uint32_t r, uint32_t v) {
    ASSERT_EQ(link->LumSetReg(LumRegisterNumberOfSlot(static_cast<int>(r)), v), 0u);
  }
  uint32_t waitForStop() {
    const uint32_t start = clock.tickMs();
    uint16_t info = 8;
    while (info == 8 && clock.tickMs() - start < 5000) {
      EXPECT_EQ(link->LumInfo(info), 0u);
      clock.wait(1);
    }
    uint32_t status = 0;
    EXPECT_EQ(link->LumGetBreakStatus(status), 0u);
    return status;
  }

  melotax::test::ScaledClock clock;
  std::unique_ptr<EmulatorLink> link;
};

TEST_P(BoardEndToEnd, VersionMemoryAndRegisters) {
  std::string version(1, static_cast<char>(kMonitorCommandVersion));
  EXPECT_GT(link->LumCommand(version, 0), 0u);
  EXPECT_NE(version.find("\nROM: "), std::string::npos) << version;

  std::vector<uint8_t> data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  uint32_t length = static_cast<uint32_t>(data.size());
  ASSERT_EQ(link->LumWriteMemory(MemRequest{4, kData + 1}, length, data.data()), 0u);
  std::vector<uint8_t> back(data.size());
  length = static_cast<uint32_t>(back.size());
  ASSERT_EQ(link->LumReadMemory(MemRequest{2, kData + 1}, length, back.data()), 0u);
  EXPECT_EQ(back, data);

  const uint32_t word = 0x11223344;
  length = 4;
  ASSERT_EQ(link->LumWriteMemory(MemRequest{4, kData + 0x2000}, length, reinterpret_cast<const uint8_t*>(&word)), 0u);
  uint8_t first = 0;
  length = 1;
  ASSERT_EQ(link->LumReadMemory(MemRequest{1, kData + 0x2000}, length, &first), 0u);
  EXPECT_EQ(first, GetParam() ? 0x44 : 0x11);  // the target's byte order
  uint32_t unaligned = 0;
  length = 4;
  ASSERT_EQ(link->LumReadMemory(MemRequest{4, kData + 0x1FFE}, length, reinterpret_cast<uint8_t*>(&unaligned)), 0u);
  EXPECT_EQ(unaligned, GetParam() ? 0x33440000u : 0x00001122u);

  // Registers set in the link reach the target at the run and come back at the stop.
  setReg(kRegA1, 0xCAFEBABE);
  setReg(kSlotPc, kCode);
  ASSERT_EQ(link->LumRun(), 0u);
  waitForStop();
  EXPECT_EQ(reg(kRegA1), 0xCAFEBABEu);
}

TEST_P(BoardEndToEnd, RunToBreakpointAndToABreakInstruction) {
  setReg(kSlotPc, kCode);
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kCode + 0x10}), 0u);
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(waitForStop(), kStopSoftwareBreak);
  EXPECT_EQ(reg(kSlotPc), kCode + 0x10);
  EXPECT_EQ(reg(kRegV1), 7u);
  // Running on from the breakpoint steps off it first; the program's own BREAK
  // is no breakpoint of ours, so it is an exception trap.
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(waitForStop(), kStopExceptionTrap);
  EXPECT_EQ(reg(kSlotPc), kCode + 0x14);
  EXPECT_EQ(reg(kRegA0), 12u);
  // The breakpoint's word went back into memory.
  uint32_t word = 0;
  uint32_t length = 4;
  ASSERT_EQ(link->LumReadMemory(MemRequest{4, kCode + 0x10}, length, reinterpret_cast<uint8_t*>(&word)), 0u);
  EXPECT_EQ(word, kProgram[4]);
}

TEST_P(BoardEndToEnd, StepThroughABranchAndItsDelaySlot) {
  setReg(kSlotPc, kCode);
  ASSERT_EQ(link->LumStep(), 0u);
  EXPECT_EQ(reg(kSlotPc), kCode + 4);
  EXPECT_EQ(reg(kRegV0), 5u);
  setReg(kRegV1, 0);
  ASSERT_EQ(link->LumStep(), 0u);
  EXPECT_EQ(link->monitor().linkState(), kStopStepEnd);
  EXPECT_EQ(reg(kSlotPc), kCode + 0x10);  // the branch with its delay slot
  EXPECT_EQ(reg(kRegV1), 7u);
}

TEST_P(BoardEndToEnd, BreakSignalStopsAFreeRun) {
  setReg(kSlotPc, kCode + 0x18);
  ASSERT_EQ(link->LumRun(), 0u);
  uint16_t info = 0;
  ASSERT_EQ(link->LumInfo(info), 0u);
  EXPECT_EQ(info, 8);
  ASSERT_EQ(link->LumBreak(), 0u);
  EXPECT_EQ(waitForStop(), kStopForcedBreak);
  EXPECT_EQ(reg(kSlotPc), kCode + 0x18);  // never inside the delay slot
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, BoardEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "LittleEndian" : "BigEndian");
                         });

}  // namespace
