// The driver library: Telnet framing, port mapping, the TCP backend against a
// local peer, and the serial backend through a pseudo-terminal pair.
#include "vozuzo/vozuzo.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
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
    // A timeout or a closed line ends the loop with a short result, so the caller's comparison
    // fails instead of the test hanging.
    if (::poll(&p, 1, 1000) <= 0) break;
    uint8_t b[256];
    // Never asks for more than is still missing, so later bytes stay in the descriptor for the
    // next read.
    const ssize_t got = ::read(fd, b, std::min(sizeof b, n - out.size()));
    if (got <= 0) break;
    out.insert(out.end(), b, b + got);
  }
  return out;
}

// A single write must take everything. On a blocking socket it waits while the buffers are full,
// so a large block needs someone reading at the same time.
void writeAll(int fd, const Bytes& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Waits (boundedly) until the driver reports n waiting bytes.
int32_t waitForBytes(int32_t n) {
  int32_t waiting = 0;
  // At most 1000 rounds with a 1 ms sleep, so about a second. The result can exceed n if more has
  // arrived, or fall short on a timeout.
  for (int i = 0; i < 1000 && waiting < n; ++i) {
    waiting = LumGetCheckCommonDriver();
    if (waiting < n) ::usleep(1000);
  }
  return waiting;
}

TEST(TelnetCodec, DoublesIacOnTheWayOut) {
  const Bytes data{0x01, 0xFF, 0x02, 0xFF};
  // The byte already in the buffer shows that escaping appends and leaves earlier contents alone.
  Bytes out{0x7E};
  vozuzo::appendTelnetEscaped(out, data.data(), data.size());
  EXPECT_EQ(out, (Bytes{0x7E, 0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xFF}));
}

// Decodes `chunks` in turn, as reads from the socket would deliver them.
Bytes decodeChunks(std::vector<Bytes> chunks) {
  vozuzo::TelnetDecoder decoder;
  Bytes out;
  for (Bytes& chunk : chunks) {
    // decode works in place: the data bytes move to the front of the chunk and n says how many are
    // left. One decoder serves all chunks, because a command may be cut between them.
    const size_t n = decoder.decode(chunk.data(), chunk.size());
    out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

// In the first case 0x41 passes, the split FF FF and the next FF FF each give one 0xFF, FF FB 01
// vanishes with its option byte, 0x42 passes, FF F3 vanishes and 0x43 passes.
TEST(TelnetCodec, UndoublesIacAndDropsCommandsOnTheWayIn) {
  // An IAC split across two reads, a doubled IAC, an option, a break.
  EXPECT_EQ(decodeChunks({{0x41, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0x01, 0x42, 0xFF, 0xF3, 0x43}}),
            (Bytes{0x41, 0xFF, 0xFF, 0x42, 0x43}));
  // An option byte in a read of its own; data runs around commands.
  EXPECT_EQ(decodeChunks({{0x10, 0x11, 0xFF, 0xFD}, {0x03}, {0x12, 0x13, 0xFF}, {0xFF}}),
            (Bytes{0x10, 0x11, 0x12, 0x13, 0xFF}));
  EXPECT_EQ(decodeChunks({Bytes(5000, 0x5A)}), Bytes(5000, 0x5A));
}

TEST(PortMapping, IniLines) {
  // Covers a section header, blanks around key and value, a CRLF ending, keys that differ in case
  // from the one asked for, and a commented-out entry that must not be found.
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
  // For a rejected value there is nothing to compare, and the empty optional must not be
  // dereferenced.
  if (!t) return;
  EXPECT_EQ(t->kind == vozuzo::PortTarget::Kind::Tcp, c.tcp);
  EXPECT_EQ(c.tcp ? t->host : t->device, c.hostOrDevice);
  EXPECT_EQ(t->port, c.port);
}

// The prefix is accepted in either case. Refused are a missing port, 70000 as above the 16-bit
// limit of 65535, a missing host, and a port followed by other characters. A device path reports
// port 0.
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
  // The temporary stream is destroyed at the end of the statement, so the file is complete before
  // it is looked up.
  std::ofstream(dir / "VOZUZO.INI") << "COM5=/dev/from-ini\n";
  const auto old = std::filesystem::current_path();
  // The ini file is found through the current directory, which is therefore switched here and
  // restored before the folder is removed.
  std::filesystem::current_path(dir);
  ::unsetenv("VOZUZO_COM5");
  EXPECT_EQ(vozuzo::resolveComPort(5)->device, "/dev/from-ini");
  ::setenv("VOZUZO_COM5", "/dev/from-env", 1);
  EXPECT_EQ(vozuzo::resolveComPort(5)->device, "/dev/from-env");
  ::unsetenv("VOZUZO_COM5");
  // COM6 is in neither source, so it falls back to the system device, whose numbering starts at 0:
  // 6 becomes ttyS5.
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

// Kinds 9, 10 and 11 each have an error of their own; 0 and 12, just outside the range, share the
// general one.
INSTANTIATE_TEST_SUITE_P(Kinds, PortKinds,
                         ::testing::Values(KindCase{9, VOZUZO_ERR_NO_ISA}, KindCase{10, VOZUZO_ERR_NO_PCI},
                                           KindCase{11, VOZUZO_ERR_NO_LPT}, KindCase{0, VOZUZO_ERR_NO_DEVICE},
                                           KindCase{12, VOZUZO_ERR_NO_DEVICE}));

TEST(Driver, TransfersBeforeOpenFail) {
  // The driver keeps one open port for the whole process, so closing first makes the test
  // independent of what ran before.
  LumCloseCommonDriver();
  uint8_t b = 0;
  EXPECT_EQ(LumPutCharCommonDriver(1), VOZUZO_ERR_NOT_OPEN);
  EXPECT_EQ(LumGetCharCommonDriver(&b, 1), VOZUZO_ERR_NOT_OPEN);
  EXPECT_EQ(LumSendBreakCommonDriver(), VOZUZO_ERR_NOT_OPEN);
  // The byte count has no error here: a closed driver simply reports nothing waiting.
  EXPECT_EQ(LumGetCheckCommonDriver(), 0);
}

// The test itself plays the remote end: it listens on a free loopback port and maps COM2 to it
// through the environment, so that opening kind 2 connects back here.
class TcpBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The backlog lets the driver's connect finish before accept is called, which connectPeer
    // relies on, since it does both on one thread.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    ::setenv("VOZUZO_COM2", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
  }
  void TearDown() override {
    LumCloseCommonDriver();
    ::unsetenv("VOZUZO_COM2");
    // A test that closes the peer itself sets it to -1, so the descriptor is not closed a second
    // time.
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
  // 0xFF leaves as FF FF, the block 01 FF 02 as 01 FF FF 02 and the break as FF F3, which makes 8
  // bytes. The break also pushes out what was put before it, in order.
  EXPECT_EQ(readExactly(peer, 8), (Bytes{0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xF3}));
}

TEST_F(TcpBackend, ReceivesUnescapedBytesAndCountsThem) {
  connectPeer();
  writeAll(peer, Bytes{0xFF, 0xFF, 0x41, 0xFF, 0xFB, 0x01, 0x42});
  // Seven bytes on the wire hold three of data: FF FF is one 0xFF, and FF FB 01 is an option that
  // must not be counted.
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

bool peerHasInput(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

TEST_F(TcpBackend, BytesPutLeaveTogetherWhenTheDriverNextWaits) {
  connectPeer();
  const Bytes request{0x05, 0x00, 0x10, 0x00, 0x80, 0x04, 0x00, 0x00, 0x00};
  for (uint8_t b : request) EXPECT_EQ(LumPutCharCommonDriver(b), VOZUZO_OK);
  // Put bytes are only gathered so far; nothing has reached the socket.
  EXPECT_FALSE(peerHasInput(peer));
  uint8_t reply = 0;
  // Even a zero timeout counts as waiting, so this call sends the gathered bytes before it gives
  // up.
  EXPECT_EQ(LumGetCharCommonDriver(&reply, 0), VOZUZO_ERR_RECEIVE_TIMEOUT);
  // One write: the peer's first read holds the whole request.
  pollfd p{peer, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 1000), 1);
  uint8_t got[64];
  EXPECT_EQ(::read(peer, got, sizeof got), static_cast<ssize_t>(request.size()));
  EXPECT_EQ(Bytes(got, got + request.size()), request);
}

TEST_F(TcpBackend, EveryWayOfWaitingSendsWhatWasPut) {
  const std::function<void()> waits[] = {
      [] {
        uint8_t b;
        LumGetCharCommonDriver(&b, 0);
      },
      [] {
        uint8_t b[2];
        LumGetBlockCommonDriver(b, 2, 0);
      },
      [] { LumGetCheckCommonDriver(); },
      [] { LumCloseCommonDriver(); },
  };
  // Each pass opens a connection of its own, because the last way of waiting closes the driver.
  for (const auto& wait : waits) {
    connectPeer();
    EXPECT_EQ(LumPutCharCommonDriver(0x41), VOZUZO_OK);
    EXPECT_EQ(LumPutCharCommonDriver(0xFF), VOZUZO_OK);
    wait();
    EXPECT_EQ(readExactly(peer, 3), (Bytes{0x41, 0xFF, 0xFF}));
    LumCloseCommonDriver();
    ::close(peer);
    peer = -1;
  }
}

TEST_F(TcpBackend, AFullGatheringLeavesWithoutWaiting) {
  connectPeer();
  // Large enough to overflow the gathering, so the bytes must leave although no receiving call
  // follows. With no 0xFF in it, the wire carries exactly 70000 bytes.
  const Bytes block(70000, 0x5A);
  EXPECT_EQ(LumPutBlockCommonDriver(block.data(), static_cast<uint32_t>(block.size())), VOZUZO_OK);
  EXPECT_EQ(readExactly(peer, block.size()), block);
}

TEST_F(TcpBackend, LargeRepliesDecodeWholeAcrossReads) {
  connectPeer();
  Bytes data(300000);
  // i * 7 % 251 is zero at multiples of 251, so 0xFF turns up at 0, 251, 502 and so on, as well as
  // where i ends in 0xFF. Doubled pairs thus fall at shifting positions relative to the read
  // boundaries.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 % 251 == 0 ? 0xFF : i);
  Bytes wire;
  vozuzo::appendTelnetEscaped(wire, data.data(), data.size());
  // Written from a second thread, because over 300000 bytes may not fit the socket buffers and the
  // write would block until the driver reads.
  std::thread writer([&] { writeAll(peer, wire); });
  Bytes got(data.size());
  EXPECT_EQ(LumGetBlockCommonDriver(got.data(), 100000, 5000), VOZUZO_OK);
  // Continues where the first block ended, so bytes the driver read ahead must be kept between
  // calls.
  EXPECT_EQ(LumGetBlockCommonDriver(got.data() + 100000, 200000, 5000), VOZUZO_OK);
  writer.join();
  EXPECT_EQ(got, data);
}

TEST_F(TcpBackend, PeerGoneIsACommunicationError) {
  connectPeer();
  ::close(peer);
  peer = -1;
  // The broken line shows as a waiting byte whose read reports the failure.
  EXPECT_EQ(waitForBytes(1), 1);
  uint8_t b = 0;
  EXPECT_EQ(LumGetCharCommonDriver(&b, 1000), VOZUZO_ERR_COMMUNICATION);
  // Once the line is known to be broken, a put fails at once instead of being gathered.
  EXPECT_EQ(LumPutCharCommonDriver(0x41), VOZUZO_ERR_COMMUNICATION);
}

TEST_F(TcpBackend, NoListenerCannotConnect) {
  ::close(listener);
  // Nothing listens on the mapped port any more. The new socket is never bound; it only gives
  // TearDown a valid descriptor to close.
  listener = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(LumOpenCommonDriver(2, 1152), VOZUZO_ERR_CANNOT_CONNECT);
}

// The driver opens the terminal side of a pseudo-terminal as COM3 while the test reads and writes
// the master side. grantpt and unlockpt must come before that open.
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
  // Carriage return, line feed and the flow-control byte 0x11 would be changed or swallowed by a
  // terminal in its usual mode, and 0xFF must not be doubled as it is over TCP.
  const Bytes out{0xAA, 0xFF, 0x00, 0x0D, 0x0A, 0x11};
  EXPECT_EQ(LumPutBlockCommonDriver(out.data(), static_cast<uint32_t>(out.size())), VOZUZO_OK);
  EXPECT_EQ(LumGetCheckCommonDriver(), 0);  // waiting for input sends what was put
  EXPECT_EQ(readExactly(master, out.size()), out);
  // 0x13 and 0x03 are the stop and interrupt characters of a terminal, and here they must arrive
  // as plain data.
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
  // A refused rate must leave the driver able to open the same port afterwards.
  EXPECT_EQ(LumOpenCommonDriver(3, 96), VOZUZO_OK);
}

}  // namespace
