/*
 * Checks which monitor commands the link's reads, writes, fills and port accesses turn into, and
 * what happens when they are misaligned, cached, refused or disturbed on the line. Test data is
 * put straight into the simulated memory, while monitor.commands records what the link sent, so
 * both the bytes and the traffic can be compared. Block commands name an exclusive end, and small
 * reads go through a cache of 16-byte lines. The length argument is both input and result and
 * comes back as 0 from a failed read, so the tests set it anew before the next call. A link error
 * stays until LumReset() or LumInit().
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/link/link_fixture.h"

using namespace melotax;
using linktest::LinkTest;
using Commands = std::vector<std::string>;

namespace {

class MemoryTransferTest : public LinkTest {
 protected:
  // Each byte is the low 8 bits of its own address, so 0x1002 holds 02 and a byte taken from a
  // wrong place shows. The bytes do not pass through the link, so no command is recorded for them.
  void fillPattern(uint32_t start, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) monitor.write8(start + i, static_cast<uint8_t>(start + i));
  }
  // Uses the width both as the kind and as the length, so it must not exceed the 4 bytes of the
  // buffer. The value starts at 0, which leaves the upper bytes of a narrower read clear.
  uint32_t readValue(uint32_t address, uint16_t width) {
    uint8_t buffer[4] = {};
    uint32_t length = width;
    EXPECT_EQ(link->LumReadMemory(MemRequest{width, address}, length, buffer), 0u);
    uint32_t v = 0;
    std::memcpy(&v, buffer, width);
    return v;
  }
};

struct BlockReadCase {
  uint16_t kind;
  uint32_t address;
  uint32_t length;
  Commands commands;
};

class BlockReadSplit : public MemoryTransferTest, public ::testing::WithParamInterface<BlockReadCase> {};

TEST_P(BlockReadSplit, SplitsHeadAndTailByUnit) {
  const BlockReadCase& c = GetParam();
  connect();
  fillPattern(0x1000, 0x40);
  std::vector<uint8_t> buffer(c.length);
  uint32_t length = c.length;
  // Kind 8 with another length is a block of bytes; the unit splits it.
  ASSERT_EQ(link->LumReadMemory(MemRequest{c.kind, c.address}, length, buffer.data()), 0u);
  EXPECT_EQ(length, c.length);
  for (uint32_t i = 0; i < c.length; ++i) EXPECT_EQ(buffer[i], static_cast<uint8_t>(c.address + i)) << i;
  EXPECT_EQ(monitor.commands, c.commands);
}

// The unit decides the split. Kind 2 at 0x1001 for 6 bytes takes 0x1001 from the cached line,
// requests 0x1002 to 0x1006 as a block and takes the last byte, 0x1006, from the line again. Kind
// 1 needs no split, and neither does an aligned start with a length that is a multiple of the
// unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReadSplit,
    ::testing::Values(
        // Three head bytes through the read cache's line, an empty middle request, two tail bytes from the line.
        BlockReadCase{4, 0x1001, 5, {"P 1000 1010", "P 1004 1004"}}, BlockReadCase{1, 0x1001, 5, {"P 1001 1006"}},
        BlockReadCase{2, 0x1001, 6, {"P 1000 1010", "P 1002 1006"}}, BlockReadCase{4, 0x1000, 12, {"P 1000 100C"}},
        BlockReadCase{8, 0x1000, 12, {"P 1000 100C"}},
        // A 64-bit value: one 8-byte block of unit 4.
        BlockReadCase{8, 0x1008, 8, {"P 1008 1010"}}));

TEST_F(MemoryTransferTest, ThreeHundredByteWriteGoesInTwoChunks) {
  connect();
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  uint32_t length = 300;
  ASSERT_EQ(link->LumWriteMemory(MemRequest{1, 0x2000}, length, data.data()), 0u);
  // A chunk holds at most 256 bytes: 0x2000 + 256 = 0x2100, and the remaining 44 end at 0x212C.
  EXPECT_EQ(monitor.commands, (Commands{"Q 2000 2100 [256]", "Q 2100 212C [44]"}));
  for (size_t i = 0; i < data.size(); ++i) ASSERT_EQ(monitor.read8(0x2000 + static_cast<uint32_t>(i)), data[i]);
}

TEST_F(MemoryTransferTest, UnalignedWriteMergesIntoBothWords) {
  connect();
  fillPattern(0x1000, 16);
  const uint32_t value = 0xA1B2C3D4;
  uint32_t length = 4;
  // The value's bytes D4 C3 B2 A1 belong at 0x1002 to 0x1005. The lower word keeps 00 01 and
  // becomes C3D40100; the upper keeps 06 07 and becomes 0706A1B2, recorded without its leading
  // zero. One line read supplies the old bytes of both words.
  ASSERT_EQ(link->LumWriteMemory(MemRequest{4, 0x1002}, length, reinterpret_cast<const uint8_t*>(&value)), 0u);
  // Little-endian target: the lower word is written first.
  EXPECT_EQ(monitor.commands, (Commands{"P 1000 1010", "E 1000 C3D40100", "E 1004 706A1B2"}));
  EXPECT_EQ(monitor.readUnit(0x1002, 4), value);
  // The line loaded for the merge is not served afterwards with the old bytes.
  EXPECT_EQ(readValue(0x1002, 4), value);
}

TEST_F(MemoryTransferTest, BigEndianUnalignedWordTakesHalvesFromBothWords) {
  monitor.littleEndian = false;
  monitor.cp0[16] = 1u << 15;  // Config.BE
  connect();
  // The values below depend on this: the bytes 02 03 04 05 read as 0x02030405 here, but would be
  // 0x05040302 on a little-endian target.
  ASSERT_FALSE(link->targetLittleEndian());
  fillPattern(0x3000, 0x20);
  EXPECT_EQ(readValue(0x3002, 4), 0x02030405u);
  EXPECT_EQ(readValue(0x300E, 4), 0x0E0F1011u);  // two lines
  // The read at 0x3002 loads the first line; the one at 0x300E takes 0E 0F from it and only has to
  // fetch the second for 10 11.
  EXPECT_EQ(monitor.commands, (Commands{"P 3000 3010", "P 3010 3020"}));
  EXPECT_EQ(readValue(0x3011, 2), 0x1112u);
}

TEST_F(MemoryTransferTest, NeighbouringReadsInOneLineCostOneRequest) {
  connect();
  fillPattern(0x4000, 16);
  EXPECT_EQ(readValue(0x4000, 2), 0x0100u);
  EXPECT_EQ(readValue(0x4002, 1), 0x02u);
  EXPECT_EQ(monitor.commands, (Commands{"P 4000 4010"}));
}

TEST_F(MemoryTransferTest, WritesInvalidateAnOverlappingCacheLine) {
  connect();
  EXPECT_EQ(readValue(0x4000, 1), 0u);
  const uint8_t v = 0x5A;
  uint32_t length = 1;
  ASSERT_EQ(link->LumWriteMemory(MemRequest{1, 0x4003}, length, &v), 0u);
  // The line loaded by the first read still has 0 at 0x4003, so it must be dropped at the write;
  // the repeated P command shows the new fetch.
  EXPECT_EQ(readValue(0x4003, 1), 0x5Au);
  EXPECT_EQ(monitor.commands, (Commands{"P 4000 4010", "C 4003 5A", "P 4000 4010"}));
}

TEST_F(MemoryTransferTest, FillWaitsForTheZeroReply) {
  connect();
  // A reply other than 0 means the fill is still going on. Returning at the first one would leave
  // the others on the line, where the next read would take them for its answer.
  monitor.fillReplies = {1, 1, 0};
  const uint16_t pattern = 0xBEEF;
  // Address and length are rounded down to the unit of 2: 0x5001 becomes 0x5000 and 9 bytes become
  // 8, so the fill ends at 0x5008.
  ASSERT_EQ(link->LumFillMemory(MemRequest{2, 0x5001}, 9, 2, reinterpret_cast<const uint8_t*>(&pattern)), 0u);
  EXPECT_EQ(monitor.commands, (Commands{"S 5000 5008 BEEF"}));
  // The link is in step with the monitor afterwards.
  EXPECT_EQ(readValue(0x5000, 2), 0xBEEFu);
}

TEST_F(MemoryTransferTest, FillThatNeverEndsIsASequenceError) {
  connect();
  // More busy replies than the link is willing to wait through, so the call gives up with an error
  // instead of looping.
  monitor.fillReplies.assign(100, 1);
  const uint8_t pattern = 0x11;
  EXPECT_EQ(link->LumFillMemory(MemRequest{1, 0x5000}, 64, 1, &pattern), 20u);
}

TEST_F(MemoryTransferTest, IoPortsBypassTheCache) {
  connect();
  monitor.writeUnit(0x6000, 0x11223344, 4);
  uint32_t value = 0;
  uint32_t length = 4;
  MemRequest request{4, 0x6000};
  // A port is read with a single word command; a cache line would also read the 12 bytes beside
  // it.
  ASSERT_EQ(link->LumInIo(request, length, reinterpret_cast<uint8_t*>(&value)), 0u);
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_EQ(request.address, 0x6004u);  // advanced in place
  const uint8_t out[2] = {0xAB, 0xCD};
  length = 2;
  // The read moved the request's address on, so it is built afresh for the next port.
  request = MemRequest{1, 0x7000};
  ASSERT_EQ(link->LumOutIo(request, length, out), 0u);
  EXPECT_EQ(monitor.commands, (Commands{"B 6000", "C 7000 AB", "C 7001 CD"}));
}

TEST_F(MemoryTransferTest, SixtyFourBitPortIsTwoWords) {
  connect();
  monitor.writeUnit(0x6000, 0x11223344, 4);
  monitor.writeUnit(0x6004, 0x55667788, 4);
  uint32_t value[2] = {};
  uint32_t length = 8;
  MemRequest request{8, 0x6000};
  // The word at the lower address is read first and lands in value[0].
  ASSERT_EQ(link->LumInIo(request, length, reinterpret_cast<uint8_t*>(value)), 0u);
  EXPECT_EQ(length, 8u);
  EXPECT_EQ(value[0], 0x11223344u);
  EXPECT_EQ(value[1], 0x55667788u);
  EXPECT_EQ(monitor.commands, (Commands{"B 6000", "B 6004"}));
}

TEST_F(MemoryTransferTest, StickyErrorStopsEveryLaterTransfer) {
  connect();
  monitor.silent = true;
  uint8_t buffer[16];
  uint32_t length = 16;
  EXPECT_EQ(link->LumReadMemory(MemRequest{1, 0x1000}, length, buffer), 2u);  // the block receive timed out
  EXPECT_EQ(length, 0u);
  // The monitor answers again from here on, so the failures that follow come from the stored error
  // and not from the line.
  monitor.silent = false;
  const size_t sent = monitor.bytesFromHost;
  length = 4;
  EXPECT_EQ(link->LumReadMemory(MemRequest{4, 0x1000}, length, buffer), 2u);
  length = 4;
  EXPECT_EQ(link->LumWriteMemory(MemRequest{4, 0x1000}, length, buffer), 2u);
  EXPECT_EQ(monitor.bytesFromHost, sent);  // nothing reached the driver
  // A reconnection clears it.
  EXPECT_EQ(link->LumReset(), 0u);
  length = 4;
  EXPECT_EQ(link->LumReadMemory(MemRequest{4, 0x1000}, length, buffer), 0u);
}

TEST_F(MemoryTransferTest, MissingAckIsASequenceErrorWithFiveErrorEntries) {
  options.errorLog = true;
  makeLink();
  connect();
  monitor.silent = true;
  uint32_t v = 0x1234;
  uint32_t length = 4;
  const uint32_t before = clock.now;
  EXPECT_EQ(link->LumWriteMemory(MemRequest{4, 0x1000}, length, reinterpret_cast<uint8_t*>(&v)), 20u);
  // Taken after the call because the entries carry the time at which the wait ended. That wait is
  // 5000 ms, logged as D_TIME 00001388, and E_TIME is B_TIME plus it; 00000014 is the returned 20.
  const LogTime t = clock.localTime();
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "\n%02u:%02u:%02u.%03u: BEGIN { LumWriteMemory(): VkdRcvAck() - 00000014"
                "\n%02u:%02u:%02u.%03u:   INFO  B_TIME    - %08X"
                "\n%02u:%02u:%02u.%03u:   INFO  D_TIME    - 00001388"
                "\n%02u:%02u:%02u.%03u:   INFO  E_TIME    - %08X"
                "\n%02u:%02u:%02u.%03u: } END   VkdRcvAck()  Ack.code - 000000FF",
                t.hour, t.minute, t.second, t.millisecond, t.hour, t.minute, t.second, t.millisecond, before, t.hour,
                t.minute, t.second, t.millisecond, t.hour, t.minute, t.second, t.millisecond, before + 5000, t.hour,
                t.minute, t.second, t.millisecond);
  EXPECT_EQ(linktest::readText(logDir / "VkdMon.err"), expected);
}

TEST_F(MemoryTransferTest, BlockReadTimeOutGrowsWithLengthAtLowRates) {
  options.portValue = 96;  // 9600 baud
  makeLink();
  connect();
  // At 10 bits a byte the line carries 960 bytes a second, so 65536 bytes need about 68.3 s and a
  // fixed 5 s limit would expire long before the end.
  std::vector<uint8_t> buffer(0x10000);
  uint32_t length = 0x10000;
  ASSERT_EQ(link->LumReadMemory(MemRequest{1, 0x10000}, length, buffer.data()), 0u);
  // 64 KB take about 68 s at 9600 baud.
  EXPECT_GT(linktest::gLastBlockTimeoutMs, 68000u);
  length = 16;
  // 16 bytes take 16.7 ms, and twice that is 33 ms on top of the basic 5000.
  ASSERT_EQ(link->LumReadMemory(MemRequest{1, 0x10000}, length, buffer.data()), 0u);
  EXPECT_EQ(linktest::gLastBlockTimeoutMs, 5033u);  // 16 bytes: twice their 17 ms line time
}

TEST_F(MemoryTransferTest, RefusedWhileTheTargetRuns) {
  connect();
  link->monitor().setLinkState(kLinkRunning);
  uint8_t buffer[4] = {9, 9, 9, 9};
  uint32_t length = 4;
  // The refusal returns 0 like a success, so only the untouched buffer and the empty command
  // record tell them apart.
  EXPECT_EQ(link->LumReadMemory(MemRequest{4, 0x1000}, length, buffer), 0u);
  EXPECT_EQ(buffer[0], 9);
  EXPECT_TRUE(monitor.commands.empty());
}

}  // namespace

// A byte lost, added or changed on the line: the answer's acknowledge is out
// of step, the transfer fails with a sequence error and gives no data, and
// so does every later one until a reconnection, which works again.
struct OutOfStepCase {
  const char* name;
  void (*alter)(std::vector<uint8_t>& answer);
  bool firstReadSucceeds;  // the fault shows only in the answer after it
};

// The data comes first in the answer and the acknowledge last. A lost byte makes the acknowledge
// pass for data, and an added one puts a data byte in its place. A byte after the acknowledge
// stays on the line and shifts the next answer, so the first read still succeeds.
const OutOfStepCase kOutOfStepCases[] = {
    {"AcknowledgeChanged", [](std::vector<uint8_t>& a) { a.back() ^= 0x40; }, false},
    {"DataByteLost", [](std::vector<uint8_t>& a) { a.erase(a.begin() + 3); }, false},
    {"ByteAddedInTheData", [](std::vector<uint8_t>& a) { a.insert(a.begin() + 3, 0x5A); }, false},
    {"ByteAddedAfterTheAcknowledge", [](std::vector<uint8_t>& a) { a.push_back(0x5A); }, true},
};

class AnswerOutOfStep : public MemoryTransferTest, public ::testing::WithParamInterface<OutOfStepCase> {};

TEST_P(AnswerOutOfStep, IsASequenceErrorNotData) {
  connect();
  // With 0x11 in every byte, no data byte can be mistaken for the acknowledge 06 when the answer
  // is shifted.
  for (uint32_t a = 0x1000; a < 0x1040; ++a) monitor.write8(a, 0x11);
  bool altered = false;
  monitor.alterAnswer = [&](const std::string& command, std::vector<uint8_t>& answer) {
    // Only the first answer to this command is altered, so later errors are consequences of that
    // one fault and the reconnection gets a sound line.
    if (altered || command != "P 1000 1010") return;
    altered = true;
    GetParam().alter(answer);
  };
  uint8_t buffer[16] = {};
  uint32_t length = 16;
  const uint32_t first = link->LumReadMemory(MemRequest{1, 0x1000}, length, buffer);
  if (GetParam().firstReadSucceeds) {
    ASSERT_EQ(first, 0u);
    EXPECT_EQ(buffer[15], 0x11);
    length = 16;
    EXPECT_EQ(link->LumReadMemory(MemRequest{1, 0x1020}, length, buffer), 20u);
  } else {
    EXPECT_EQ(first, 20u);
  }
  // Holds for both branches, since the last read made in either has failed.
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(link->monitor().linkError(), 20u);
  length = 4;
  EXPECT_EQ(link->LumReadMemory(MemRequest{4, 0x1000}, length, buffer), 20u);
  ASSERT_EQ(link->LumInit(), 0u);
  EXPECT_EQ(readValue(0x1010, 4), 0x11111111u);
}

// The case names become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Faults, AnswerOutOfStep, ::testing::ValuesIn(kOutOfStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The monitor's block and fill commands name the address after the last one,
// which the top of the address space does not have: the last unit there
// travels on its own, and a range that would wrap round to 0 is refused
// before anything is sent, the link staying usable.
TEST_F(MemoryTransferTest, TheTopOfTheAddressSpaceIsReachedWithoutAnEndThatWraps) {
  connect();
  fillPattern(0xFFFFFFE0, 0x20);
  // The line holding this word would end at 0x100000000, which wraps to 0, so the word is read by
  // itself instead of through the cache.
  EXPECT_EQ(readValue(0xFFFFFFFC, 4), monitor.readUnit(0xFFFFFFFC, 4));
  EXPECT_EQ(monitor.commands, (Commands{"B FFFFFFFC"}));
  monitor.commands.clear();
  uint8_t buffer[17] = {};
  uint32_t length = 16;
  ASSERT_EQ(link->LumReadMemory(MemRequest{1, 0xFFFFFFF0}, length, buffer), 0u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], static_cast<uint8_t>(0xF0 + i)) << i;
  // The block covers 15 bytes up to 0xFFFFFFFE, and the last byte follows with a command of its
  // own.
  EXPECT_EQ(monitor.commands, (Commands{"P FFFFFFF0 FFFFFFFF", "@ FFFFFFFF"}));
  monitor.commands.clear();
  const uint32_t pattern = 0x12345678;
  ASSERT_EQ(link->LumFillMemory(MemRequest{4, 0xFFFFFFF0}, 16, 4, reinterpret_cast<const uint8_t*>(&pattern)), 0u);
  // After 0xFFFFFFFC the address wraps to 0, which fails the comparison and ends the loop after
  // four words.
  for (uint32_t a = 0xFFFFFFF0; a >= 0xFFFFFFF0; a += 4) EXPECT_EQ(monitor.readUnit(a, 4), pattern) << std::hex << a;
  monitor.commands.clear();
  // The 17th byte would lie at address 0. The write and the fill below also run past the top, by 4
  // bytes and by 1.
  length = 17;
  EXPECT_EQ(link->LumReadMemory(MemRequest{1, 0xFFFFFFF0}, length, buffer), 27u);
  EXPECT_EQ(length, 0u);
  length = 8;
  EXPECT_EQ(link->LumWriteMemory(MemRequest{8, 0xFFFFFFFC}, length, buffer), 27u);
  EXPECT_EQ(link->LumFillMemory(MemRequest{1, 0xFFFFFFFF}, 2, 1, buffer), 27u);
  EXPECT_TRUE(monitor.commands.empty());
  // Error 27 is only returned, not stored, so the next read works without a reconnection.
  EXPECT_EQ(link->monitor().linkError(), 0u);
  EXPECT_EQ(readValue(0xFFFFFFE0, 1), 0xE0u);
}
