#include <gtest/gtest.h>

#include "tests/link/link_fixture.h"

using namespace melotax;
using linktest::LinkTest;
using linktest::StopReport;

namespace {

constexpr uint32_t kPc = 0x80010000;
constexpr uint32_t kAddiu = 0x24020001;
constexpr uint32_t kNop = 0;

class RunControlTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    connect();
    for (uint32_t a = kPc; a < kPc + 0x100; a += 4) monitor.writeUnit(a, kAddiu, 4);
    setPc(kPc);
  }
  uint32_t word(uint32_t a) { return monitor.readUnit(a, 4); }
  uint32_t breakStatus() {
    uint32_t w = 0;
    EXPECT_EQ(link->LumGetBreakStatus(w), 0u);
    return w;
  }
  uint16_t info() {
    uint16_t r = 0;
    EXPECT_EQ(link->LumInfo(r), 0u);
    return r;
  }
};

TEST_F(RunControlTest, StepAtBranchPlantsBothSuccessorsAndRestoresThem) {
  monitor.writeUnit(kPc, 0x10220005, 4);  // beq r1, r2, +5
  uint32_t atFall = 0, atTaken = 0;
  monitor.onGo = [&](linktest::FakeMonitor& m) {
    atFall = m.readUnit(kPc + 8, 4);
    atTaken = m.readUnit(kPc + 24, 4);
  };
  monitor.stopAtGo = StopReport{0xFF, kPc + 24};
  ASSERT_EQ(link->LumStep(), 0u);
  EXPECT_EQ(atFall, kStepBreakWord);
  EXPECT_EQ(atTaken, kStepBreakWord);
  EXPECT_EQ(link->monitor().linkState(), kStopStepEnd);
  EXPECT_EQ(pc(), kPc + 24);
  EXPECT_EQ(word(kPc + 8), kAddiu);
  EXPECT_EQ(word(kPc + 24), kAddiu);
  EXPECT_EQ(link->monitor().VkdFindBreak(0, BreakKind::Step, FindMode::FirstOfKind), -1);
}

TEST_F(RunControlTest, StepAtJrPlantsOneBreakAtTheRegister) {
  monitor.writeUnit(kPc, 0x03E00008, 4);
  link->monitor().gpr()[31] = kPc + 0x40;
  std::vector<uint32_t> planted;
  monitor.onGo = [&](linktest::FakeMonitor& m) {
    for (uint32_t a = kPc; a < kPc + 0x100; a += 4)
      if (m.readUnit(a, 4) == kStepBreakWord) planted.push_back(a);
  };
  monitor.stopAtGo = StopReport{0xFF, kPc + 0x40};
  ASSERT_EQ(link->LumStep(), 0u);
  EXPECT_EQ(planted, (std::vector<uint32_t>{kPc + 0x40}));
  EXPECT_EQ(link->monitor().stepBreakCount(), 1);
}

TEST_F(RunControlTest, UserBreakAtTheStepTargetServesForBoth) {
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 4}), 0u);
  uint32_t atNext = 0;
  monitor.onGo = [&](linktest::FakeMonitor& m) { atNext = m.readUnit(kPc + 4, 4); };
  monitor.stopAtGo = StopReport{0xFF, kPc + 4};
  ASSERT_EQ(link->LumStep(), 0u);
  EXPECT_EQ(atNext, kUserBreakWord);
  EXPECT_EQ(link->monitor().linkState(), kStopStepEnd);
  // Reported as the breakpoint it stopped on.
  EXPECT_EQ(breakStatus(), kStopSoftwareBreak);
  EXPECT_EQ(word(kPc + 4), kAddiu);
}

TEST_F(RunControlTest, StopWithoutBreakOrSignalIsAnExceptionTrap) {
  monitor.stopAtGo = StopReport{0xFF, kPc + 0x30};
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(info(), 0);
  EXPECT_EQ(link->monitor().linkState(), kStopExceptionTrap);
}

TEST_F(RunControlTest, SoftwareBreakAtAUserBreakpoint) {
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 0x20}), 0u);
  monitor.stopAtGo = StopReport{0xFF, kPc + 0x20};
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(breakStatus(), kStopSoftwareBreak);
  EXPECT_EQ(word(kPc + 0x20), kAddiu);
}

TEST_F(RunControlTest, BreakSignalStopsAFreeRun) {
  monitor.noiseAtGo = {0x12, 0x34};  // bytes below 0xFC while running are dropped
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(info(), 8);
  EXPECT_EQ(info(), 8);
  EXPECT_EQ(info(), 8);
  ASSERT_EQ(link->LumBreak(), 0u);
  EXPECT_EQ(monitor.breaks, 1);
  EXPECT_EQ(link->monitor().linkState(), kLinkBreakSent);
  ASSERT_EQ(link->LumBreak(), 0u);  // the stop byte is taken first: no second signal
  EXPECT_EQ(monitor.breaks, 1);
  EXPECT_EQ(link->monitor().linkState(), kStopForcedBreak);
  EXPECT_EQ(breakStatus(), kStopForcedBreak);
}

TEST_F(RunControlTest, FreeRunIsNotPolledWhileTheProgramEnds) {
  monitor.stopAtGo = StopReport{0xFF, kPc};
  ASSERT_EQ(link->LumRun(), 0u);
  uint16_t stopRequest = 0xFF;
  link->monitor().watchStopRequest(stopRequest);
  EXPECT_EQ(info(), 8);
  stopRequest = 0;
  EXPECT_EQ(info(), 0);
}

TEST_F(RunControlTest, StepThatNeverStopsIsAHang) {
  options.errorLog = true;
  link->log().errorLogFlag = true;
  const uint32_t start = clock.now;
  EXPECT_EQ(link->LumStep(), 19u);
  EXPECT_GE(clock.now - start, 3000u);
  const std::string err = linktest::readText(logDir / "VkdMon.err");
  EXPECT_NE(err.find("BEGIN { LumStep(): VkdRun() - 00000013"), std::string::npos) << err;
  EXPECT_NE(err.find("} END   VkdRun() status   - 00000002"), std::string::npos) << err;
}

TEST_F(RunControlTest, BreakWordLeftByAnInterruptedRunIsNotSavedAsCode) {
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 0x10}), 0u);
  ASSERT_EQ(link->LumRun(), 0u);
  ASSERT_EQ(word(kPc + 0x10), kUserBreakWord);
  // The line drops while the target runs: the break word stays in memory.
  monitor.silent = true;
  monitor.stopAtBreak = StopReport{0xFF, 0};
  link->LumBreak();
  uint32_t w = 0;
  link->LumGetBreakStatus(w);
  ASSERT_NE(link->monitor().linkError(), 0u);
  monitor.silent = false;
  monitor.running = false;
  ASSERT_EQ(link->LumInit(), 0u);
  // The reconnection took the word back; one it could not take back (the
  // board answered nothing then) is still in memory at the next run.
  ASSERT_EQ(word(kPc + 0x10), kAddiu);
  monitor.writeUnit(kPc + 0x10, kUserBreakWord, 4);
  setPc(kPc);
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 0x10}), 0u);
  monitor.stopAtGo = StopReport{0xFF, kPc + 0x10};
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(breakStatus(), kStopSoftwareBreak);
  EXPECT_EQ(word(kPc + 0x10), kAddiu);
}

TEST_F(RunControlTest, RunFromABreakpointStepsOffItAndKeepsIt) {
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc}), 0u);
  int gos = 0;
  monitor.onGo = [&](linktest::FakeMonitor& m) {
    ++gos;
    // The first start is the step off the breakpoint.
    m.stopAtGo = gos == 1 ? std::optional<StopReport>(StopReport{0xFF, kPc + 4}) : std::nullopt;
  };
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(gos, 2);
  EXPECT_EQ(link->monitor().linkState(), kLinkRunning);
  EXPECT_GE(link->monitor().VkdFindBreak(kPc, BreakKind::User, FindMode::KindAtAddress), 0);
  EXPECT_EQ(monitor.readUnit(kPc, 4), kUserBreakWord);
}

TEST_F(RunControlTest, GoTillAtThePcIsPassedOver) {
  monitor.writeUnit(kPc, kNop, 4);
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{kGoTillBreakKind, kPc}), 0u);
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{kGoTillBreakKind, kPc}), 0u);  // already there
  uint32_t planted = 0;
  monitor.onGo = [&](linktest::FakeMonitor& m) { planted = m.readUnit(kPc, 4); };
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(planted, kGoTillBreakWord);
  EXPECT_EQ(monitor.gpr[32], kPc + 4);
}

TEST_F(RunControlTest, SecondUserBreakpointAtOneAddressIsRefused) {
  EXPECT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 8}), 0u);
  EXPECT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 8}), 17u);
  EXPECT_EQ(link->monitor().linkError(), 0u);  // not a link failure
  EXPECT_EQ(link->LumRemoveBreakPoint(BreakRequest{0, kPc + 8}), 0u);
  EXPECT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 8}), 0u);
}

TEST_F(RunControlTest, FullTableAddsNothingSilently) {
  for (uint32_t i = 0; i < 33; ++i) EXPECT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 0x1000 + 4 * i}), 0u);
  EXPECT_EQ(link->monitor().VkdFindBreak(kPc + 0x1000 + 4 * 32, BreakKind::User, FindMode::KindAtAddress), -1);
}

TEST_F(RunControlTest, RegistersReachTheTargetAtTheRun) {
  ASSERT_EQ(link->LumSetReg(LumRegisterNumberOfSlot(5), 0x55), 0u);
  ASSERT_EQ(link->LumSetReg(LumRegisterNumberOfSlot(kGprSlots + 12) + 1, 0x1001), 0u);  // odd: same slot
  EXPECT_NE(monitor.gpr[5], 0x55u);
  monitor.stopAtGo = StopReport{0xFF, kPc};
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(monitor.gpr[5], 0x55u);
  EXPECT_EQ(monitor.cp0[12], 0x1001u);
}

TEST_F(RunControlTest, StepOffABreakpointThatTrapsDoesNotRunOn) {
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc}), 0u);
  int gos = 0;
  monitor.onGo = [&](linktest::FakeMonitor&) { ++gos; };
  monitor.stopAtGo = StopReport{0xFC, kPc + 0x80};  // an exception, no break there
  ASSERT_EQ(link->LumRun(), 0u);
  EXPECT_EQ(gos, 1);
  EXPECT_EQ(info(), 0);
  EXPECT_EQ(link->monitor().linkState(), kStopExceptionTrap);
}

// Commands of the monitor's record, by name, since it was last cleared.
int served(const linktest::FakeMonitor& m, const std::string& name) {
  int n = 0;
  for (const std::string& c : m.commands) n += c == name || c.rfind(name + " ", 0) == 0;
  return n;
}

// Instruction steps in a row, as a source-line step makes them: each ends at
// the next word, with a user breakpoint and the go-till break elsewhere.
class StepsInARow : public RunControlTest {
 protected:
  void SetUp() override {
    RunControlTest::SetUp();
    ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kPc + 0x40}), 0u);
    ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{kGoTillBreakKind, kPc + 0x80}), 0u);
    monitor.onGo = [](linktest::FakeMonitor& m) { m.stopAtGo = StopReport{0xFF, m.gpr[32] + 4}; };
    step();
  }
  void step() {
    monitor.commands.clear();
    ASSERT_EQ(link->LumStep(), 0u);
    ASSERT_EQ(link->monitor().linkState(), kStopStepEnd);
  }
  void expectCodeIntact() {
    for (uint32_t a = kPc; a < kPc + 0x100; a += 4) EXPECT_EQ(word(a), kAddiu) << std::hex << a;
  }
};

TEST_F(StepsInARow, ANextStepReadsOnlyItsNewStepTargetAndSendsNoRegisters) {
  step();
  EXPECT_EQ(pc(), kPc + 8);
  EXPECT_EQ(served(monitor, "B"), 1);  // the word at the new step target
  EXPECT_EQ(served(monitor, "E"), 6);  // three break words planted, three code words put back
  EXPECT_EQ(served(monitor, "`"), 0);
  EXPECT_EQ(served(monitor, "a"), 0);
  expectCodeIntact();
}

TEST_F(StepsInARow, ChangedRegistersAreWrittenBlockByBlock) {
  ASSERT_EQ(link->LumSetReg(LumRegisterNumberOfSlot(5), 0x55), 0u);
  step();
  EXPECT_EQ(served(monitor, "`"), 1);
  EXPECT_EQ(served(monitor, "a"), 0);
  EXPECT_EQ(monitor.gpr[5], 0x55u);
  ASSERT_EQ(link->LumSetReg(LumRegisterNumberOfSlot(kGprSlots + 12), 0x1001), 0u);
  step();
  EXPECT_EQ(served(monitor, "`"), 0);
  EXPECT_EQ(served(monitor, "a"), 1);
  EXPECT_EQ(monitor.cp0[12], 0x1001u);
}

TEST_F(StepsInARow, AMemoryWriteBetweenStepsMakesTheLinkReadAgain) {
  uint32_t length = 4;
  const uint8_t bytes[4] = {1, 2, 3, 4};
  ASSERT_EQ(link->LumWriteMemory(MemRequest{4, kPc + 0x200}, length, bytes), 0u);
  step();
  EXPECT_EQ(served(monitor, "B"), 4);  // the instruction, the user break, the step target, the go-till
  expectCodeIntact();
}

TEST_F(StepsInARow, WordsChangedByTheHostUnderABreakAreSavedAnew) {
  // The host rewrites the word under the user breakpoint between two steps.
  uint32_t length = 4;
  const uint8_t nop[4] = {0, 0, 0, 0};
  ASSERT_EQ(link->LumWriteMemory(MemRequest{4, kPc + 0x40}, length, nop), 0u);
  step();
  EXPECT_EQ(word(kPc + 0x40), kNop);
}

TEST_F(StepsInARow, RegistersTheTargetChangedAreReadAndNotWrittenBack) {
  monitor.onGo = [](linktest::FakeMonitor& m) {
    m.gpr[6] = 0x66;
    m.stopAtGo = StopReport{0xFF, m.gpr[32] + 4};
  };
  step();
  EXPECT_EQ(link->monitor().gpr()[6], 0x66u);
  monitor.onGo = [](linktest::FakeMonitor& m) { m.stopAtGo = StopReport{0xFF, m.gpr[32] + 4}; };
  step();
  EXPECT_EQ(served(monitor, "`"), 0);
  EXPECT_EQ(monitor.gpr[6], 0x66u);
}

}  // namespace

// A link fault while break words are in the code (while planting, at the
// stop, while the registers are read after it): the reconnection puts back
// every word the link planted and did not take back. A word that is no
// break word any more (the board started afresh, a program loaded) stays.
struct PlantedWordFault {
  const char* name;
  const char* command;  // the command whose answer is cut short
  bool reset;           // reconnected by a reset instead of an initialisation
  bool codeReplaced;    // other code is written there before the reconnection
};

const PlantedWordFault kPlantedWordFaults[] = {
    {"WhilePlanting", "E 80010010 4D", false, false},
    {"ReplyToTheStop", "U", false, false},
    {"RegistersAfterTheStop", "q", false, false},
    {"ResetAfterTheStop", "U", true, false},
    {"CodeReplacedMeanwhile", "E 80010010 4D", false, true},
};

class PlantedWordsAfterAFault : public RunControlTest, public ::testing::WithParamInterface<PlantedWordFault> {};

TEST_P(PlantedWordsAfterAFault, AreTakenBackByTheReconnection) {
  const PlantedWordFault& fault = GetParam();
  constexpr uint32_t kBreakAt = kPc + 0x10;
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, kBreakAt}), 0u);
  monitor.stopAtGo = StopReport{0xFF, kBreakAt};
  monitor.alterAnswer = [&](const std::string& command, std::vector<uint8_t>& answer) {
    if (command == fault.command) answer.clear();
  };
  link->LumRun();
  uint32_t w = 0;
  link->LumGetBreakStatus(w);
  ASSERT_NE(link->monitor().linkError(), 0u);
  ASSERT_EQ(word(kBreakAt), kUserBreakWord);
  monitor.alterAnswer = nullptr;
  monitor.running = false;
  constexpr uint32_t kOtherCode = 0x3C1C8001;
  if (fault.codeReplaced) monitor.writeUnit(kBreakAt, kOtherCode, 4);
  ASSERT_EQ(fault.reset ? link->LumReset() : link->LumInit(), 0u);
  EXPECT_EQ(word(kBreakAt), fault.codeReplaced ? kOtherCode : kAddiu);
  EXPECT_TRUE(link->monitor().plantedWords().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, PlantedWordsAfterAFault, ::testing::ValuesIn(kPlantedWordFaults),
                         [](const auto& info) { return std::string(info.param.name); });
