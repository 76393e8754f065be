// The whole path: link operations, the driver's TCP backend with its Telnet
// framing, and the scripted monitor behind a real socket.
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "link/emulator_link.h"
#include "link/monitor_link.h"
#include "tests/link/fake_monitor.h"
#include "tests/link/tcp_monitor_server.h"
#include "tests/support/scaled_clock.h"
#include "vozuzo/direct_table.h"

using namespace melotax;

namespace {

// Builds the link on the driver's real TCP port instead of the loopback one. The server must exist
// before the address is put in VOZUZO_COM1, because its port number is part of it, and the
// variable must be set before LumOpen() opens the port. The monitor is declared before the server
// that uses it, so it is destroyed after it.
class LinkOverTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<linktest::TcpMonitorServer>(monitor);
    ::setenv("VOZUZO_COM1", ("tcp:127.0.0.1:" + std::to_string(server->port())).c_str(), 1);
    LinkEnvironment env;
    env.driver = vozuzo::directDriverTable();
    env.clock = &clock;
    env.logDirectory = ::testing::TempDir();
    link = std::make_unique<EmulatorLink>(env, LinkOptions{});
    LumOpenParams params;
    ASSERT_EQ(link->LumOpen(params), 1u) << params.errorCode;
    // As in the loopback fixture, the first call completes the opening and the second does a full
    // initialisation.
    ASSERT_EQ(link->LumInit(), 0u);
    ASSERT_EQ(link->LumInit(), 0u);
  }
  void TearDown() override {
    // The link says goodbye while the server is still there to take it.
    link->LumClose();
    link.reset();
    server.reset();
    ::unsetenv("VOZUZO_COM1");
  }

  // Polls as the debugger does while the target runs, for at most two seconds.
  void waitForStop() {
    const uint32_t start = clock.tickMs();
    uint16_t info = 8;
    while (info == 8 && clock.tickMs() - start < 2000) {
      link->LumInfo(info);
      clock.wait(1);
    }
  }

  melotax::test::ScaledClock clock;
  linktest::FakeMonitor monitor;
  std::unique_ptr<linktest::TcpMonitorServer> server;
  std::unique_ptr<EmulatorLink> link;
};

TEST_F(LinkOverTcp, MemoryWithEveryByteValueRoundTrips) {
  std::string version(1, static_cast<char>(kMonitorCommandVersion));
  link->LumCommand(version, 0);
  EXPECT_EQ(version, "VR4300 monitor\nROM: V1.0 (1999/01/01)\n");
  std::vector<uint8_t> data(600);
  // The values wrap after 256, so 0xFF occurs at 0, 256 and 512. Telnet gives that byte a special
  // meaning, and it must be doubled on the line to arrive as data.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0xFF - i);  // many 0xFF bytes
  uint32_t length = static_cast<uint32_t>(data.size());
  // The start address is odd although the unit is 4, so the write cannot consist of aligned words
  // alone. Reading back in units of 1 checks the result by a different request.
  ASSERT_EQ(link->LumWriteMemory(MemRequest{4, 0x80020001}, length, data.data()), 0u);
  std::vector<uint8_t> back(data.size());
  length = static_cast<uint32_t>(back.size());
  ASSERT_EQ(link->LumReadMemory(MemRequest{1, 0x80020001}, length, back.data()), 0u);
  EXPECT_EQ(back, data);
  const uint32_t word = 0xFFFFFFFF;
  length = 4;
  ASSERT_EQ(link->LumWriteMemory(MemRequest{4, 0x80030000}, length, reinterpret_cast<const uint8_t*>(&word)), 0u);
  uint32_t got = 0;
  ASSERT_EQ(link->LumReadMemory(MemRequest{4, 0x80030000}, length, reinterpret_cast<uint8_t*>(&got)), 0u);
  EXPECT_EQ(got, word);
}

TEST_F(LinkOverTcp, RunToABreakpointAndBreakAFreeRun) {
  for (uint32_t a = 0x80010000; a < 0x80010100; a += 4) monitor.writeUnit(a, 0x24020001, 4);
  ASSERT_EQ(link->LumSetReg(LumRegisterNumberOfSlot(kSlotPc), 0x80010000), 0u);
  // A register full of 0xFF bytes sends the same special byte through the register load; it is
  // checked on the monitor's side after the run.
  ASSERT_EQ(link->LumSetReg(LumRegisterNumberOfSlot(4), 0xFFFFFFFF), 0u);
  ASSERT_EQ(link->LumSetBreakpoint(BreakRequest{0, 0x80010040}), 0u);
  // The monitor executes nothing, so the stop is scripted to report the breakpoint's address. Its
  // byte, 0xFF, is also what the forced break below reports, so that byte alone does not tell the
  // two stops apart.
  monitor.stopAtGo = linktest::StopReport{0xFF, 0x80010040};
  ASSERT_EQ(link->LumRun(), 0u);
  waitForStop();
  uint32_t status = 0;
  ASSERT_EQ(link->LumGetBreakStatus(status), 0u);
  EXPECT_EQ(status, kStopSoftwareBreak);
  EXPECT_EQ(monitor.gpr[4], 0xFFFFFFFFu);
  // Without this the second run would stop at once and LumBreak() would have nothing to interrupt.
  monitor.stopAtGo.reset();
  ASSERT_EQ(link->LumRemoveBreakPoint(BreakRequest{0, 0x80010040}), 0u);
  ASSERT_EQ(link->LumRun(), 0u);
  ASSERT_EQ(link->LumBreak(), 0u);
  waitForStop();
  EXPECT_EQ(link->monitor().linkState(), kStopForcedBreak);
  EXPECT_EQ(monitor.breaks, 1);
}

TEST_F(LinkOverTcp, AFreeRunStartsWithoutWaitingForThePoll) {
  // Atomic because the hook may run on the server's side while the test loop reads the flag.
  std::atomic<bool> started{false};
  monitor.onGo = [&](linktest::FakeMonitor&) { started = true; };
  ASSERT_EQ(link->LumRun(), 0u);
  // No poll: the monitor must get the start from the run itself.
  for (int i = 0; i < 2000 && !started; ++i) clock.wait(10);
  EXPECT_TRUE(started);
  // Stops the target so that TearDown() closes the link with nothing running.
  ASSERT_EQ(link->LumBreak(), 0u);
  waitForStop();
}

// A monitor that lives in the link's clock: while the link waits it answers
// the probes that have reached it. An echo therefore comes back only for a
// probe that was on the wire during the wait.
class EchoWhileWaitingClock final : public LinkClock {
 public:
  // The listener stays the test's to close; the clock owns only the connection it accepts.
  explicit EchoWhileWaitingClock(int listener) : listener_(listener) {}
  ~EchoWhileWaitingClock() override {
    if (peer_ >= 0) ::close(peer_);
  }
  uint32_t tickMs() override { return system_.tickMs(); }
  void wait(uint32_t) override {
    if (peer_ < 0) peer_ = ::accept(listener_, nullptr, nullptr);  // the driver connected on open
    pollfd p{peer_, POLLIN, 0};
    // Waits up to 200 ms of real time, whatever time the link asked for, and returns without an
    // echo if nothing has arrived.
    if (::poll(&p, 1, 200) <= 0) return;
    uint8_t bytes[64];
    const ssize_t n = ::read(peer_, bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i) {
      // Bytes other than probes, such as Telnet negotiation, are read and dropped. When read()
      // fails or the peer has closed, n is not positive and the loop does not run.
      if (bytes[i] != 0xAA) continue;
      ++probesSeen;
      ASSERT_EQ(::write(peer_, &bytes[i], 1), 1);
    }
  }
  LogTime localTime() override { return system_.localTime(); }

  int probesSeen = 0;

 private:
  int listener_;
  int peer_ = -1;
  SystemLinkClock system_;
};

TEST(ProbeOverTcp, TheProbeIsOnTheWireWhileTheLinkWaitsForItsEcho) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at 0, so the system picks a free one, and getsockname() then tells which.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // From here the system completes connections by itself, so openDriver() can connect before the
  // clock has called accept().
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  ::setenv("VOZUZO_COM1", ("tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port))).c_str(), 1);
  {
    // The inner block destroys the link before the clock it uses, and closes the accepted
    // connection before the listener.
    EchoWhileWaitingClock clock(listener);
    LinkLog log(clock, ::testing::TempDir());
    const LinkOptions options;  // the link keeps a reference
    MonitorLink link(vozuzo::directDriverTable(), clock, log, options);
    ASSERT_EQ(link.openDriver(nullptr), 0u);
    EXPECT_EQ(link.VkdConnect(false), 0u);
    // A probe held back in a buffer during the wait would get no echo then, and the link would
    // have to send more before one came.
    EXPECT_EQ(clock.probesSeen, 1);  // the first probe was answered
    link.closeDriver();
  }
  ::unsetenv("VOZUZO_COM1");
  ::close(listener);
}

}  // namespace
