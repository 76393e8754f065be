// The driver library: Telnet framing, port mapping, the TCP backend against a
// local peer, and the serial backend through a pseudo-terminal pair.
#include "vozuzo/vozuzo.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "vozuzo/port_config.h"
#include "vozuzo/telnet_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads exactly n bytes from a descriptor, waiting at most a second for each.
Bytes readExactly(int fd, size_t n) {
  Bytes out;
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) break;
    uint8_t b[256];
    const ssize_t got = ::read(fd, b, std::min(sizeof b, n - out.size()));
    if (got <= 0) break;
    out.insert(out.end(), b, b + got);
  }
  return out;
}

void writeAll(int fd, const Bytes& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Waits (boundedly) until the driver reports n waiting bytes.
int32_t waitForBytes(int32_t n) {
  int32_t waiting = 0;
  for (int i = 0; i < 1000 && waiting < n; ++i) {
    waiting = LumGetCheckCommonDriver();
    if (waiting < n) ::usleep(1000);
  }
  return waiting;
}

TEST(TelnetCodec, DoublesIacOnTheWayOut) {
  const Bytes data{0x01, 0xFF, 0x02, 0xFF};
  EXPECT_EQ(vozuzo::telnetEscape(data.data(), data.size()), (Bytes{0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xFF}));
}

TEST(TelnetCodec, UndoublesIacAndDropsCommandsOnTheWayIn) {
  vozuzo::TelnetDecoder decoder;
  std::deque<uint8_t> out;
  const Bytes first{0x41, 0xFF};  // an IAC split across two reads
  const Bytes second{0xFF, 0xFF, 0xFB, 0x01, 0x42, 0xFF, 0xF3, 0x43};
  decoder.feed(first.data(), first.size(), out);
  decoder.feed(second.data(), second.size(), out);
  EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{0x41, 0xFF, 0x42, 0x43}));
}

TEST(PortMapping, IniLines) {
  const std::string ini = "; ports\n[ports]\n com1 = tcp:127.0.0.1:5000 \r\nCOM2=/dev/ttyUSB0\n#COM3=x\n";
  EXPECT_EQ(vozuzo::findIniValue(ini, "COM1"), "tcp:127.0.0.1:5000");
  EXPECT_EQ(vozuzo::findIniValue(ini, "com2"), "/dev/ttyUSB0");
  EXPECT_FALSE(vozuzo::findIniValue(ini, "COM3"));
}

struct TargetCase {
  std::string value;
  bool valid;
  bool tcp;
  std::string hostOrDevice;
  uint16_t port;
};

class PortTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(PortTargets, Parse) {
  const TargetCase& c = GetParam();
  const auto t = vozuzo::parsePortTarget(c.value);
  ASSERT_EQ(t.has_value(), c.valid);
  if (!t) return;
  EXPECT_EQ(t->kind == vozuzo::PortTarget::Kind::Tcp, c.tcp);
  EXPECT_EQ(c.tcp ? t->host : t->device, c.hostOrDevice);
  EXPECT_EQ(t->port, c.port);
}

INSTANTIATE_TEST_SUITE_P(Values, PortTargets,
                         ::testing::Values(TargetCase{"tcp:127.0.0.1:5555", true, true, "127.0.0.1", 5555},
                                           TargetCase{"TCP:localhost:1", true, true, "localhost", 1},
                                           TargetCase{"/dev/ttyS0", true, false, "/dev/ttyS0", 0},
                                           TargetCase{"tcp:127.0.0.1:", false, false, "", 0},
                                           TargetCase{"tcp:127.0.0.1:70000", false, false, "", 0},
                                           TargetCase{"tcp::5", false, false, "", 0},
                                           TargetCase{"tcp:host:5x", false, false, "", 0},
                                           TargetCase{"", false, false, "", 0}));

TEST(PortMapping, EnvironmentComesBeforeTheIniFile) {
  const auto dir = std::filesystem::temp_directory_path() / "melotax_vozuzo_ini";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "VOZUZO.INI") << "COM5=/dev/from-ini\n";
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  ::unsetenv("VOZUZO_COM5");
  EXPECT_EQ(vozuzo::resolveComPort(5)->device, "/dev/from-ini");
  ::setenv("VOZUZO_COM5", "/dev/from-env", 1);
  EXPECT_EQ(vozuzo::resolveComPort(5)->device, "/dev/from-env");
  ::unsetenv("VOZUZO_COM5");
  EXPECT_EQ(vozuzo::resolveComPort(6)->device, "/dev/ttyS5");  // the machine's own port
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

struct KindCase {
  int32_t kind;
  int32_t error;
};

class PortKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(PortKinds, BoardsThisMachineLacks) { EXPECT_EQ(LumOpenCommonDriver(GetParam().kind, 0), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(Kinds, PortKinds,
                         ::testing::Values(KindCase{9, VOZUZO_ERR_NO_ISA}, KindCase{10, VOZUZO_ERR_NO_PCI},
                                           KindCase{11, VOZUZO_ERR_NO_LPT}, KindCase{0, VOZUZO_ERR_NO_DEVICE},
                                           KindCase{12, VOZUZO_ERR_NO_DEVICE}));

TEST(Driver, TransfersBeforeOpenFail) {
  LumCloseCommonDriver();
  uint8_t b = 0;
  EXPECT_EQ(LumPutCharCommonDriver(1), VOZUZO_ERR_NOT_OPEN);
  EXPECT_EQ(LumGetCharCommonDriver(&b, 1), VOZUZO_ERR_NOT_OPEN);
  EXPECT_EQ(LumSendBreakCommonDriver(), VOZUZO_ERR_NOT_OPEN);
  EXPECT_EQ(LumGetCheckCommonDriver(), 0);
}

class TcpBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::setenv("VOZUZO_COM2", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
  }
  void TearDown() override {
    LumCloseCommonDriver();
    ::unsetenv("VOZUZO_COM2");
    if (peer >= 0) ::close(peer);
    ::close(listener);
  }
  void connectPeer() {
    ASSERT_EQ(LumOpenCommonDriver(2, 1152), VOZUZO_OK);
    peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
  }

  int listener = -1;
  int peer = -1;
  uint16_t port = 0;
};

TEST_F(TcpBackend, EscapesOutgoingBytesAndSendsTheBreakInBand) {
  connectPeer();
  EXPECT_EQ(LumPutCharCommonDriver(0xFF), VOZUZO_OK);
  const Bytes block{0x01, 0xFF, 0x02};
  EXPECT_EQ(LumPutBlockCommonDriver(block.data(), 3), VOZUZO_OK);
  EXPECT_EQ(LumSendBreakCommonDriver(), VOZUZO_OK);
  EXPECT_EQ(readExactly(peer, 8), (Bytes{0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xF3}));
}

TEST_F(TcpBackend, ReceivesUnescapedBytesAndCountsThem) {
  connectPeer();
  writeAll(peer, Bytes{0xFF, 0xFF, 0x41, 0xFF, 0xFB, 0x01, 0x42});
  EXPECT_EQ(waitForBytes(3), 3);
  uint8_t got[3] = {};
  EXPECT_EQ(LumGetBlockCommonDriver(got, 3, 1000), VOZUZO_OK);
  EXPECT_EQ(Bytes(got, got + 3), (Bytes{0xFF, 0x41, 0x42}));
  uint8_t b = 0;
  EXPECT_EQ(LumGetCharCommonDriver(&b, 10), VOZUZO_ERR_RECEIVE_TIMEOUT);
  writeAll(peer, Bytes{0x07});
  EXPECT_EQ(LumGetCharCommonDriver(&b, 1000), VOZUZO_OK);
  EXPECT_EQ(b, 0x07);
}

TEST_F(TcpBackend, PeerGoneIsACommunicationError) {
  connectPeer();
  ::close(peer);
  peer = -1;
  // The broken line shows as a waiting byte whose read reports the failure.
  EXPECT_EQ(waitForBytes(1), 1);
  uint8_t b = 0;
  EXPECT_EQ(LumGetCharCommonDriver(&b, 1000), VOZUZO_ERR_COMMUNICATION);
  EXPECT_EQ(LumPutCharCommonDriver(0x41), VOZUZO_ERR_COMMUNICATION);
}

TEST_F(TcpBackend, NoListenerCannotConnect) {
  ::close(listener);
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(LumOpenCommonDriver(2, 1152), VOZUZO_ERR_CANNOT_CONNECT);
}

class SerialBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    ::setenv("VOZUZO_COM3", ::ptsname(master), 1);
  }
  void TearDown() override {
    LumCloseCommonDriver();
    ::unsetenv("VOZUZO_COM3");
    ::close(master);
  }
  int master = -1;
};

TEST_F(SerialBackend, BytesTravelUnchangedBothWays) {
  ASSERT_EQ(LumOpenCommonDriver(3, 1152), VOZUZO_OK);
  const Bytes out{0xAA, 0xFF, 0x00, 0x0D, 0x0A, 0x11};
  EXPECT_EQ(LumPutBlockCommonDriver(out.data(), static_cast<uint32_t>(out.size())), VOZUZO_OK);
  EXPECT_EQ(readExactly(master, out.size()), out);
  const Bytes in{0xFF, 0x13, 0x0D, 0x03};
  writeAll(master, in);
  uint8_t got[4] = {};
  EXPECT_EQ(LumGetBlockCommonDriver(got, 4, 1000), VOZUZO_OK);
  EXPECT_EQ(Bytes(got, got + 4), in);
  uint8_t b = 0;
  EXPECT_EQ(LumGetCharCommonDriver(&b, 5), VOZUZO_ERR_RECEIVE_TIMEOUT);
}

TEST_F(SerialBackend, RatesWithoutATermiosSpeedAreRefused) {
  EXPECT_EQ(LumOpenCommonDriver(3, 768), VOZUZO_ERR_CANNOT_CONNECT);
  EXPECT_EQ(LumOpenCommonDriver(3, 123), VOZUZO_ERR_CANNOT_CONNECT);
  EXPECT_EQ(LumOpenCommonDriver(3, 96), VOZUZO_OK);
}

}  // namespace
