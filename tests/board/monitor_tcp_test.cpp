// vr4300-board driven over TCP by a raw client, byte by byte, the way the
// debugger's driver speaks to it.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/board/monitor_wire.h"
#include "tests/support/board_process.h"
#include "tests/support/monitor_client.h"

namespace board {
namespace {

using namespace wire;

// Physical 0x10000 seen through kseg0, which is unmapped, so the test programs run from here
// without any TLB entry.
constexpr uint32_t kCode = 0x80010000;

using RawClient = melotax::test::MonitorClient;

class BoardOverTcp : public ::testing::TestWithParam<bool> {
 protected:
  // The member order matters: board_ is built first because client_ needs its port, and it is
  // destroyed last, after the connection has closed.
  BoardOverTcp()
      : board_(GetParam() ? std::vector<std::string>{} : std::vector<std::string>{"--little"}),
        client_(std::in_place, board_.port()) {}

  bool big() const { return GetParam(); }

  // An ASSERT in a helper leaves only the helper, so a failed write is reported but the calling
  // test goes on.
  void writeWords(uint32_t address, const std::vector<uint32_t>& words) {
    for (uint32_t word : words) {
      ASSERT_EQ(client_->exchange(command('E', {address, word}), 1), std::vector<uint8_t>{kAck});
      address += 4;
    }
  }

  std::vector<uint32_t> readGprs() {
    const std::vector<uint8_t> answer = client_->exchange(command('q'), 4 * kGprFrame + 1);
    EXPECT_EQ(answer.size(), 4 * kGprFrame + 1);
    // A short answer yields 35 zeros, so callers can still index kPcSlot or R8; le32s on it would
    // throw from at().
    return answer.size() == 4 * kGprFrame + 1 ? le32s(answer, kGprFrame) : std::vector<uint32_t>(kGprFrame);
  }

  void go(uint32_t pc) {
    // Command 0x60 takes the whole frame, so the current values are read first and only the PC
    // slot is changed.
    std::vector<uint32_t> gprs = readGprs();
    gprs[kPcSlot] = pc;
    ASSERT_EQ(client_->exchange(command(0x60, gprs), 1), std::vector<uint8_t>{kAck});
    ASSERT_EQ(client_->exchange(command('b') + command(0x03), 2), (std::vector<uint8_t>{kAck, kAck}));
    // Sent without waiting for an answer: the next byte the tests expect is the stop byte, and
    // they read it themselves.
    client_->send(command('g'));
  }

  // The host's reply to a stop byte.
  void acknowledgeStop() {
    ASSERT_EQ(client_->exchange(command('U') + command('w'), 2), (std::vector<uint8_t>{kAck, kAck}));
  }

  melotax::test::BoardProcess board_;
  // Optional so that a test can replace the connection with emplace() while the same board process
  // keeps running.
  std::optional<RawClient> client_;
};

INSTANTIATE_TEST_SUITE_P(ByteOrder, BoardOverTcp, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Big" : "Little"; });

TEST_P(BoardOverTcp, EveryCommandGetsTheAnswerTheHostExpects) {
  // The connection: probe, two zero bytes, identification, ROM check.
  EXPECT_EQ(client_->exchange({0xAA}, 1), std::vector<uint8_t>{0xAA});
  // No answer is expected here; a stray byte would shift the eight identification bytes read next.
  client_->send({0x00, 0x00});
  const std::vector<uint8_t> id = client_->exchange(command('|'), 8);
  ASSERT_EQ(id.size(), 8u);
  EXPECT_EQ(le32(id, 0), 0x43100000u);
  // The second identification word is the address of the version text. The end address is
  // exclusive, so 128 bytes and the acknowledge make 129.
  const std::vector<uint8_t> version = client_->exchange(command('P', {le32(id, 4), le32(id, 4) + 128}), 129);
  ASSERT_EQ(version.size(), 129u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.data())), "VR4300 simulated board");
  const std::vector<uint8_t> rom = client_->exchange(command('}'), 12);
  ASSERT_EQ(rom.size(), 12u);
  // The first two words of the '}' answer go back as the arguments of '~', which must return the
  // same four bytes that ended that answer.
  EXPECT_EQ(client_->exchange(command('~', {le32(rom, 0), le32(rom, 4)}), 4),
            std::vector<uint8_t>(rom.begin() + 8, rom.end()));

  // Memory: units, blocks, fills; values holding 0xFF bytes cross the escaping.
  writeWords(0x80020000, {0xFF00FFEE});
  // In memory the word is FF 00 FF EE big-endian and EE FF 00 FF little-endian, so offset 1 holds
  // 00 or FF.
  const std::vector<uint8_t> byte = client_->exchange(command('@', {0x80020001}), 2);
  EXPECT_EQ(byte, (std::vector<uint8_t>{uint8_t(big() ? 0x00 : 0xFF), kAck}));
  const std::vector<uint8_t> half = client_->exchange(command('A', {0x80020000}), 3);
  // The halfword is 0xFF00 big-endian and 0xFFEE little-endian, but the wire carries the low byte
  // first in both cases.
  EXPECT_EQ(half, (big() ? std::vector<uint8_t>{0x00, 0xFF, kAck} : std::vector<uint8_t>{0xEE, 0xFF, kAck}));
  EXPECT_EQ(le32(client_->exchange(command('B', {0x80020000}), 5), 0), 0xFF00FFEEu);
  EXPECT_EQ(client_->exchange(command('C', {0x80020004}) + std::vector<uint8_t>{0xFF}, 1), std::vector<uint8_t>{kAck});
  EXPECT_EQ(client_->exchange(command('D', {0x80020006}) + std::vector<uint8_t>{0x34, 0x12}, 1),
            std::vector<uint8_t>{kAck});
  const std::vector<uint8_t> data{1, 2, 0xFF, 4, 5};
  EXPECT_EQ(client_->exchange(command('Q', {0x80020010, 0x80020015}) + data, 1), std::vector<uint8_t>{kAck});
  EXPECT_EQ(client_->exchange(command('P', {0x80020010, 0x80020015}), 6), data + std::vector<uint8_t>{kAck});
  // The fills answer with 0 instead of kAck. Their ranges adjoin, so the three together cover the
  // 12 bytes read back below.
  EXPECT_EQ(client_->exchange(command('R', {0x80020020, 0x80020024, 0xFF}), 1), std::vector<uint8_t>{0});
  EXPECT_EQ(client_->exchange(command('S', {0x80020024, 0x80020028, 0x1234}), 1), std::vector<uint8_t>{0});
  EXPECT_EQ(client_->exchange(command('T', {0x80020028, 0x8002002C, 0xFFFFFFFF}), 1), std::vector<uint8_t>{0});
  EXPECT_EQ(client_->exchange(command('P', {0x80020020, 0x8002002C}), 13).size(), 13u);

  // Registers, CP0, TLB and FPU.
  std::vector<uint32_t> gprs = readGprs();
  EXPECT_EQ(gprs[kPcSlot], 0xA0010000u);
  gprs[4] = 0xFFFFFFFF;
  EXPECT_EQ(client_->exchange(command(0x60, gprs), 1), std::vector<uint8_t>{kAck});
  EXPECT_EQ(readGprs()[4], 0xFFFFFFFFu);
  // 25 registers of four bytes and the acknowledge. The answer skips some register numbers, so a
  // word's place is its index in readable[], not its number: index 15 is register 16, Config.
  const std::vector<uint8_t> cp0 = client_->exchange(command('r'), 101);
  ASSERT_EQ(cp0.size(), 101u);
  EXPECT_EQ((le32(cp0, 4 * 15) >> 15) & 1, big() ? 1u : 0u);  // Config.BE
  const uint8_t writable[] = {0, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 26, 28, 29, 30};
  const uint8_t readable[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 20, 26, 27, 28, 29, 30};
  std::vector<uint32_t> frame;
  // Writes back the values just read, picked out by position: register 9 is at index 8 of
  // readable[], hence at byte 32 of the answer.
  for (uint8_t reg : writable)
    frame.push_back(le32(cp0, 4 * size_t(std::find(std::begin(readable), std::end(readable), reg) - readable)));
  EXPECT_EQ(client_->exchange(command('a', frame), 1), std::vector<uint8_t>{kAck});
  // The entry's four words come first and its index, 5, last. The read takes only the index and
  // returns the four words and the acknowledge, 17 bytes.
  EXPECT_EQ(client_->exchange(command(0x07, {0x00000406, 0x00000446, 0, 0x00010000, 5}), 1),
            std::vector<uint8_t>{kAck});
  const std::vector<uint8_t> tlb = client_->exchange(command(0x06, {5}), 17);
  ASSERT_EQ(tlb.size(), 17u);
  EXPECT_EQ(le32(tlb, 0), 0x00000406u);
  EXPECT_EQ(le32(tlb, 12), 0x00010000u);
  const std::vector<uint8_t> area = client_->exchange(command('8'), 4);
  ASSERT_EQ(area.size(), 4u);
  for (uint8_t group : {0, 1}) {
    // The group is a single raw byte; command() would widen it to a four-byte field.
    EXPECT_EQ(client_->exchange({'9', group}, 1), std::vector<uint8_t>{kAck});
    EXPECT_EQ(client_->exchange({':', group}, 1), std::vector<uint8_t>{kAck});
    EXPECT_EQ(client_->exchange({';', group}, 1), std::vector<uint8_t>{kAck});
    EXPECT_EQ(client_->exchange({'<', group}, 1), std::vector<uint8_t>{kAck});
  }

  // A run to a BREAK and the host's replies to the stop byte.
  writeWords(kCode, {mips::kNop, mips::kBreak});
  go(kCode);
  EXPECT_EQ(client_->receive(1), std::vector<uint8_t>{0xFF});
  acknowledgeStop();
  // The PC reported is that of the BREAK itself, not of the instruction after it.
  EXPECT_EQ(readGprs()[kPcSlot], kCode + 4);

  // End of conversation: no answer.
  client_->send({'{'});
  EXPECT_TRUE(client_->quiet());
  EXPECT_EQ(client_->exchange({0xAA}, 1), std::vector<uint8_t>{0xAA});
}

TEST_P(BoardOverTcp, APartialCommandIsDroppedAfterItsTimeOut) {
  // 'B' needs four address bytes and gets two. Were they kept, the 0xAA below would be taken as
  // the third and never echoed.
  client_->send({'B', 0x00, 0x00});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(client_->exchange({0xAA}, 1), std::vector<uint8_t>{0xAA});
  EXPECT_TRUE(client_->quiet());
}

TEST_P(BoardOverTcp, BreakSignalStopsAnEndlessLoopWithFfAtTheLoop) {
  // The branch at kCode + 4 goes back to kCode, with the NOP in its delay slot.
  writeWords(kCode, {mips::kIncrementT0, mips::kBranchBack1, mips::kNop});
  go(kCode);
  EXPECT_TRUE(client_->quiet());  // it runs
  client_->sendBreak();
  EXPECT_EQ(client_->receive(1), std::vector<uint8_t>{0xFF});
  acknowledgeStop();
  const std::vector<uint32_t> gprs = readGprs();
  // A stop in the delay slot at kCode + 8 counts as one at the branch, so only two addresses are
  // possible.
  EXPECT_TRUE(gprs[kPcSlot] == kCode || gprs[kPcSlot] == kCode + 4) << std::hex << gprs[kPcSlot];
  EXPECT_GT(gprs[8], 0u);
  // One stop byte per run.
  client_->sendBreak();
  // The target is already stopped, so a second break signal has nothing to report.
  EXPECT_TRUE(client_->quiet());
}

TEST_P(BoardOverTcp, BreakInADelaySlotReportsTheBranch) {
  // The branch is at kCode + 8 and the BREAK at kCode + 12, in its delay slot; the PC must name
  // the branch so that a resumed run executes both again.
  writeWords(kCode, {mips::kNop, mips::kNop, mips::kBranchAhead, mips::kBreak});
  go(kCode);
  EXPECT_EQ(client_->receive(1), std::vector<uint8_t>{0xFF});
  acknowledgeStop();
  EXPECT_EQ(readGprs()[kPcSlot], kCode + 8);
  const std::vector<uint8_t> cp0 = client_->exchange(command('r'), 101);
  ASSERT_EQ(cp0.size(), 101u);
  // Index 12 of the CP0 answer is register 13, Cause. Bit 31 marks a delay slot and exception code
  // 9 is a breakpoint.
  const uint32_t cause = le32(cp0, 4 * 12);
  EXPECT_EQ(cause >> 31, 1u);
  EXPECT_EQ((cause >> 2) & 0x1F, 9u);
}

TEST_P(BoardOverTcp, AnUnhandledExceptionStopsWithFd) {
  // The load from 0x4000 finds no TLB entry, and the program has installed no handler for the
  // refill.
  writeWords(kCode, {mips::kNop, mips::kLoadT0FromKuseg});
  go(kCode);
  EXPECT_EQ(client_->receive(1), std::vector<uint8_t>{0xFD});
  acknowledgeStop();
  EXPECT_EQ(readGprs()[kPcSlot], kCode + 4);
}

TEST_P(BoardOverTcp, AHostThatReconnectsFindsTheBoardAsItLeftIt) {
  writeWords(0x80030000, {0x12345678});
  client_->send({'B', 0x00});  // left half-sent
  // emplace() destroys the old client before it connects the new one. The half-sent command must
  // not swallow the new client's probe.
  client_.emplace(board_.port());
  EXPECT_EQ(client_->exchange({0xAA}, 1), std::vector<uint8_t>{0xAA});
  EXPECT_EQ(le32(client_->exchange(command('B', {0x80030000}), 5), 0), 0x12345678u);
}

TEST(BoardProgram, LogsEveryCommandAndStop) {
  const std::string log = ::testing::TempDir() + "vr4300-board-trace.log";
  // Removes the log of an earlier run, whose lines could otherwise satisfy the searches below.
  std::remove(log.c_str());
  {
    // The inner block ends the board process before the log is read.
    melotax::test::BoardProcess board({"--log", log});
    ASSERT_TRUE(board.started());
    RawClient client(board.port());
    EXPECT_EQ(client.exchange({0xAA}, 1), std::vector<uint8_t>{0xAA});
    EXPECT_EQ(client.exchange(command('E', {kCode, mips::kBreak}), 1), std::vector<uint8_t>{kAck});
    std::vector<uint32_t> gprs(kGprFrame);
    gprs[kPcSlot] = kCode;
    EXPECT_EQ(client.exchange(command(0x60, gprs), 1), std::vector<uint8_t>{kAck});
    client.send(command('g'));
    EXPECT_EQ(client.receive(1), std::vector<uint8_t>{0xFF});
  }
  std::ifstream file(log);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("command probe"), std::string::npos) << text;
  // Arguments are logged as they crossed the wire, low byte first: 80010000 becomes 00 00 01 80.
  EXPECT_NE(text.find("command write32 00 00 01 80 0d 00 00 00"), std::string::npos) << text;
  EXPECT_NE(text.find("command go"), std::string::npos) << text;
  EXPECT_NE(text.find("stop ff at pc 80010000"), std::string::npos) << text;
}

TEST(BoardProgram, HasTheRamItsOptionsGive) {
  melotax::test::BoardProcess board({"--ram", "0,10000", "--ram", "400000,10000"});
  ASSERT_TRUE(board.started());
  RawClient client(board.port());
  // Judges by the value read back; the answer to the write is not looked at.
  const auto written = [&](uint32_t address) {
    client.exchange(command('E', {address, 0x12345678}), 1);
    return le32(client.exchange(command('B', {address}), 5), 0) == 0x12345678u;
  };
  EXPECT_TRUE(written(0x80000000));
  // The last word of the first region, which ends at 0x10000.
  EXPECT_TRUE(written(0x8000FFFC));
  EXPECT_FALSE(written(0x80010000));  // between the regions: reads as all ones
  EXPECT_TRUE(written(0xA0400000));   // kseg1 reaches the same RAM
  EXPECT_FALSE(written(0x80410000));
}

TEST(BoardProgram, RefusesRamOptionsItCannotHave) {
  // In turn: a number without a size, two regions that overlap at 0x400000, and a region at the
  // monitor's ROM.
  for (const std::vector<std::string>& options : {std::vector<std::string>{"--ram", "800000"},
                                                  {"--ram", "0,800000", "--ram", "400000,10"},
                                                  {"--ram", "1fc00000,1000"}}) {
    SCOPED_TRACE(options[1]);
    EXPECT_FALSE(melotax::test::BoardProcess(options).started());
  }
}

}  // namespace
}  // namespace board
