/*
 * Runs the link against the scripted monitor through opening, probing, initialisation, reset and
 * close, and checks the error codes, the probe count and the commands that reached the monitor. A
 * test scripts the monitor first, then calls LumOpen() when the probing itself matters or
 * connect() when it needs a working link. LumOpen() returns 1 for success and puts the reason for
 * a failure in errorCode, while LumInit(), LumReset() and LumClose() return the error itself, 0
 * for success.
 */
#include <gtest/gtest.h>

#include "tests/link/link_fixture.h"

using namespace melotax;
using linktest::LinkTest;

namespace {

class ConnectionTest : public LinkTest {};

TEST_F(ConnectionTest, ThirdProbeConnectsAfterAboutTwoSeconds) {
  monitor.probesToIgnore = 2;
  const uint32_t start = clock.now;
  LumOpenParams params;
  ASSERT_EQ(link->LumOpen(params), 1u);
  EXPECT_EQ(monitor.probes, 3);
  // 500 ms before the first probe, 500 ms after each, and one probe's wait
  // for echoes of the unanswered probes, which would be late answers.
  EXPECT_GE(clock.now - start, 2500u);
  EXPECT_LE(clock.now - start, 2700u);
  EXPECT_EQ(link->monitor().linkState(), kLinkConnected);
}

struct ProbeLimitCase {
  uint32_t portKind;
  int probes;
};

class ProbeLimit : public LinkTest, public ::testing::WithParamInterface<ProbeLimitCase> {};

// SetUp() has already built a link from the default options, so the new port kind and log flag
// take effect only through a second makeLink(). Ignoring 100 probes is more than the largest limit
// in the table, 10, so no echo ever comes. The 0000000E in the log is error 14 in hex.
TEST_P(ProbeLimit, SilentBoardGivesNoMonitorError) {
  options.portKind = GetParam().portKind;
  options.errorLog = true;
  makeLink();
  monitor.probesToIgnore = 100;
  LumOpenParams params;
  EXPECT_EQ(link->LumOpen(params), 0u);
  EXPECT_EQ(params.errorCode, 14);
  EXPECT_EQ(monitor.probes, GetParam().probes);
  const std::string err = linktest::readText(logDir / "VkdMon.err");
  EXPECT_NE(err.find("BEGIN { LumOpen(): VkdConnect() - 00000000"), std::string::npos) << err;
  EXPECT_NE(err.find("} END   VkdConnect() VkdError - 0000000E"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Ports, ProbeLimit,
                         ::testing::Values(ProbeLimitCase{1, 10}, ProbeLimitCase{8, 10}, ProbeLimitCase{9, 5},
                                           ProbeLimitCase{11, 5}));

TEST_F(ConnectionTest, LateEchoIsDrainedBeforeTheChecks) {
  // The first probe's echo arrives with the second's: without draining it the
  // identification would read a shifted word and report the wrong board.
  monitor.probesToIgnore = 0;
  monitor.holdFirstEcho = true;
  LumOpenParams params;
  EXPECT_EQ(link->LumOpen(params), 1u);
  EXPECT_EQ(params.errorCode, 0);
  EXPECT_EQ(monitor.probes, 2);
}

// The three strings give 13 characters: "X" and its newline make 2, "ROM: Y (Z)" makes 10 and the
// last newline 1. LumCommand() takes the command byte in the buffer and puts the text back in its
// place.
TEST_F(ConnectionTest, FullConnectionChecksBoardAndRom) {
  monitor.setVersionStrings({"X", "Y", "Z"});
  connect();
  EXPECT_EQ(link->monitor().linkVersionText(), "X\nROM: Y (Z)\n");
  std::string buffer(1, static_cast<char>(kMonitorCommandVersion));
  EXPECT_EQ(link->LumCommand(buffer, 0), 13u);
  EXPECT_EQ(buffer, "X\nROM: Y (Z)\n");
}

// The 126 characters and their null fill offsets 0 to 126, so "R" lands on 127, the last byte of
// the 128-byte block, and its own null falls outside. The expected 127 characters leave room for
// one more after the 'v's, so no ROM part is shown.
TEST_F(ConnectionTest, VersionStringRunningToTheBlockEndStopsThere) {
  monitor.setVersionStrings({std::string(126, 'v'), "R"});
  connect();
  EXPECT_EQ(link->monitor().linkVersionText().size(), 127u);
  EXPECT_EQ(link->monitor().linkVersionText().substr(0, 132 - 6), std::string(126, 'v'));
}

TEST_F(ConnectionTest, WrongBoardAndBadRom) {
  monitor.monitorId = 0x43200000;
  LumOpenParams params;
  EXPECT_EQ(link->LumOpen(params), 0u);
  EXPECT_EQ(params.errorCode, 15);
  monitor.monitorId = 0x43100000;
  monitor.computedSum = 0xBAD;
  EXPECT_EQ(link->LumInit(), 15u);  // the first call only starts the error log
  EXPECT_EQ(link->LumInit(), 16u);
  std::string text;
  link->LumGetErrorString(16, text);
  EXPECT_EQ(text, "Checksum is not correct");
}

TEST_F(ConnectionTest, ReconnectionWhoseOpenFailsStillProbesAndSendsNoEnd) {
  connect();
  monitor.silent = true;
  uint32_t length = 4;
  uint8_t buffer[4];
  EXPECT_NE(link->LumReadMemory(MemRequest{4, 0x100}, length, buffer), 0u);
  // A silent monitor records no commands, so it has to listen again or the empty list below would
  // prove nothing.
  monitor.silent = false;
  refuseOpen = true;
  monitor.commands.clear();
  const int opens = driverOpens;
  EXPECT_EQ(link->LumInit(), 14u);
  // The opener counts an attempt before it refuses it, so the failed open still adds one.
  EXPECT_EQ(driverOpens, opens + 1);
  EXPECT_TRUE(monitor.commands.empty());  // no '{' after the failed open
}

// The PC keeps its address but moves from 0x80010000 to 0xA0010000, the uncached view of the same
// memory. SP and cp0[5] get fixed values whatever the target held, while an ordinary register such
// as 5 keeps its 55.
TEST_F(ConnectionTest, ResetGivesFreshPcAndSp) {
  monitor.gpr[32] = 0x80010000;
  monitor.gpr[29] = 0x1234;
  monitor.gpr[5] = 55;
  monitor.cp0[5] = 0xFF;
  connect();
  ASSERT_EQ(link->LumReset(), 0u);
  EXPECT_EQ(pc(), 0xA0010000u);
  EXPECT_EQ(link->monitor().gpr()[29], 0xA007FFF0u);
  EXPECT_EQ(link->monitor().gpr()[5], 55u);
  EXPECT_EQ(link->monitor().cp0()[5], 0x20u);
}

TEST_F(ConnectionTest, OpenTwiceLeavesTheDriverAlone) {
  connect();
  const size_t sent = monitor.bytesFromHost;
  LumOpenParams params;
  EXPECT_EQ(link->LumOpen(params), 1u);
  EXPECT_EQ(monitor.bytesFromHost, sent);
  EXPECT_EQ(driverOpens, 1);
}

TEST(MissingDriver, OpenFailsWithDriverNotFound) {
  linktest::FakeClock clock;
  LinkEnvironment env;  // no driver functions at all
  env.clock = &clock;
  env.logDirectory = ::testing::TempDir();
  EmulatorLink link(env, LinkOptions{});
  LumOpenParams params;
  EXPECT_EQ(link.LumOpen(params), 0u);
  EXPECT_EQ(params.errorCode, 5);
  EXPECT_EQ(link.LumInit(), 5u);
  EXPECT_EQ(link.LumInit(), 14u);  // the reconnection finds no monitor either
}

TEST_F(ConnectionTest, CloseEndsTheConversation) {
  connect();
  EXPECT_EQ(link->LumClose(), 0u);
  EXPECT_EQ(monitor.commands, (std::vector<std::string>{"{"}));
}

}  // namespace

// Bytes left on the line (a late answer, a flood of noise) are read and
// dropped before the first probe of a reconnection.
TEST_F(ConnectionTest, AReconnectionDropsWhatWaitsOnTheLineBeforeProbing) {
  connect();
  monitor.alterAnswer = [](const std::string& command, std::vector<uint8_t>& answer) {
    if (command == "B 80001000") answer.insert(answer.end(), 432 * 1024, 0x55);
  };
  uint32_t value = 0;
  uint32_t length = 4;
  // With the cache off the read has to reach the monitor, as the command the lambda waits for. The
  // flood comes after the acknowledge, so the read itself still succeeds.
  link->monitor().readCache().enabled = false;
  ASSERT_EQ(link->LumReadMemory(MemRequest{4, 0x80001000}, length, reinterpret_cast<uint8_t*>(&value)), 0u);
  link->monitor().readCache().enabled = true;
  // Must be cleared before LumInit(), or a further read of this address would flood the line
  // again.
  monitor.alterAnswer = nullptr;
  EXPECT_EQ(link->LumInit(), 0u);
  EXPECT_EQ(link->monitor().linkVersionText().substr(0, 14), "VR4300 monitor");
}
