// The monitor core driven in-process: bytes in, bytes out, a hand-moved clock.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "board/monitor/byte_order.h"
#include "tests/board/monitor_harness.h"

namespace board {
namespace {

using namespace wire;

// The tests talk to the monitor as the host does and look behind the protocol through cpu_ and
// memory_. exchange() sends bytes and returns the answer; command words and single memory values
// travel low byte first on both boards, while block data keeps the order of target memory. To run
// code a test writes words, calls go() and lets runUntilAnswer() or service() execute slices until
// a stop byte appears. Time passes only when a test moves now_, so time-outs and latency are
// exact.
constexpr uint32_t kCode = 0x80010000;
class MonitorCore : public ::testing::TestWithParam<bool>, public MonitorHarness {
 protected:
  // The parameter, true for big-endian, sets the byte order of the harness's board.
  MonitorCore() : MonitorHarness(GetParam()) {}
  bool big() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(ByteOrder, MonitorCore, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Big" : "Little"; });

// ---------------------------------------------------------------- connection

TEST_P(MonitorCore, ProbeEchoesAndQuietBytesAnswerNothing) {
  EXPECT_EQ(exchange({0xAA}), std::vector<uint8_t>{0xAA});
  // Two zero bytes and the end-of-conversation byte get no answer at all.
  EXPECT_TRUE(exchange({0x00, 0x00, '{'}).empty());
}

TEST_P(MonitorCore, IdentifiesItselfAndItsInformationBlockHoldsThreeTexts) {
  const std::vector<uint8_t> id = exchange(command('|'));
  ASSERT_EQ(id.size(), 8u);
  EXPECT_EQ(le32(id, 0), 0x43100000u);
  // The second word of the answer is the address of the information block.
  const uint32_t info = le32(id, 4);

  const std::vector<uint8_t> block = exchange(command('P', {info, info + 128}));
  ASSERT_EQ(block.size(), 129u);
  EXPECT_EQ(block.back(), kAck);
  // Leaves out the ack, which is the 129th byte.
  const std::string texts(block.begin(), block.end() - 1);
  EXPECT_EQ(std::string(texts.c_str()), "VR4300 simulated board");
  const size_t second = texts.find('\0') + 1;
  EXPECT_FALSE(std::string(texts.c_str() + second).empty());
  const size_t third = texts.find('\0', second) + 1;
  EXPECT_LT(third, texts.size());
}

TEST_P(MonitorCore, StoredAndComputedRomSumsAgree) {
  const std::vector<uint8_t> stored = exchange(command('}'));
  // Three words without an ack: start, end and the stored sum.
  ASSERT_EQ(stored.size(), 12u);
  const std::vector<uint8_t> computed = exchange(command('~', {le32(stored, 0), le32(stored, 4)}));
  ASSERT_EQ(computed.size(), 4u);
  EXPECT_EQ(le32(computed, 0), le32(stored, 8));
  // Without this, a ROM summing to zero on both sides would pass.
  EXPECT_NE(le32(stored, 8), 0u);
}

TEST_P(MonitorCore, ComputedSumCoversRamAndUnmappedBytesAsAllOnes) {
  writeWords(0x80002000, {0x01020304});
  // The sum adds single bytes, 1 + 2 + 3 + 4, so it is the same in both byte orders.
  EXPECT_EQ(le32(exchange(command('~', {0x80002000, 0x80002004})), 0), 10u);
  EXPECT_EQ(le32(exchange(command('~', {0x90000000, 0x90000010})), 0), 16u * 0xFF);
}

// ---------------------------------------------------------------- memory

TEST_P(MonitorCore, UnitWritesAndReadsFollowTheTargetByteOrder) {
  writeWords(0x80001000, {0x11223344});
  // The byte at the lowest address shows how the word lies in memory.
  const uint8_t first = big() ? 0x11 : 0x44;
  EXPECT_EQ(exchange(command('@', {0x80001000})), (std::vector<uint8_t>{first, kAck}));
  // The upper two bytes hold 33 44 on a big-endian board and 22 11 on a little-endian one. As a
  // value sent low byte first, that becomes 44 33 and 22 11.
  const std::vector<uint8_t> half = exchange(command('A', {0x80001002}));
  EXPECT_EQ(half, (big() ? std::vector<uint8_t>{0x44, 0x33, kAck} : std::vector<uint8_t>{0x22, 0x11, kAck}));

  // Unaligned addresses are aligned down, as the host sends them.
  EXPECT_EQ(le32(exchange(command('B', {0x80001003})), 0), 0x11223344u);

  std::vector<uint8_t> write8 = command('C', {0x80001001});
  write8.push_back(0xAB);
  EXPECT_EQ(exchange(write8), std::vector<uint8_t>{kAck});
  std::vector<uint8_t> write16 = command('D', {0x80001006});
  // Low byte first: the value is 0xEFCD on both boards.
  write16.push_back(0xCD);
  write16.push_back(0xEF);
  EXPECT_EQ(exchange(write16), std::vector<uint8_t>{kAck});

  uint8_t bytes[8];
  // Physical 0x1000 is what kseg0 shows at 0x80001000.
  memory_.readBlock(0x1000, bytes, 8);
  EXPECT_EQ(bytes[1], 0xAB);
  EXPECT_EQ(loadValue(bytes + 6, 2, big()), 0xEFCDu);
}

TEST_P(MonitorCore, BlockTransfersMoveBytesInAddressOrderThroughBothWindows) {
  std::vector<uint8_t> data;
  // Multiplying by 7 gives 256 different bytes before the pattern repeats, so shifted or lost data
  // shows.
  for (int i = 0; i < 300; ++i) data.push_back(uint8_t(i * 7));
  // The end is exclusive. The odd start address checks that blocks, unlike single units, are not
  // aligned down.
  std::vector<uint8_t> write = command('Q', {0x80003001, 0x80003001 + 300});
  write.insert(write.end(), data.begin(), data.end());
  EXPECT_EQ(exchange(write), std::vector<uint8_t>{kAck});

  // kseg1 sees the same RAM.
  std::vector<uint8_t> read = exchange(command('P', {0xA0003001, 0xA0003001 + 300}));
  ASSERT_EQ(read.size(), 301u);
  EXPECT_EQ(read.back(), kAck);
  read.pop_back();
  EXPECT_EQ(read, data);

  // start == end: no data, only the ack.
  EXPECT_EQ(exchange(command('P', {0x80003000, 0x80003000})), std::vector<uint8_t>{kAck});
}

TEST_P(MonitorCore, UnmappedAccessesReadAllOnesDropWritesAndStillAnswerInFull) {
  // Beyond the 8 MB of RAM, and kuseg with an empty TLB.
  for (uint32_t address : {0x80800000u, 0x00001000u, 0xC0000000u}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(exchange(command('B', {address})), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, kAck}));
    // A dropped write is still acknowledged; the read after it shows that nothing was stored.
    EXPECT_EQ(exchange(command('E', {address, 0x12345678})), std::vector<uint8_t>{kAck});
    EXPECT_EQ(le32(exchange(command('B', {address})), 0), 0xFFFFFFFFu);
    std::vector<uint8_t> block = exchange(command('P', {address, address + 16}));
    EXPECT_EQ(block, std::vector<uint8_t>(16, 0xFF) + std::vector<uint8_t>{kAck});
  }
  // A block straddling the end of RAM: the mapped part is real.
  writeWords(0x807FFFFC, {0x01020304});
  // Four bytes on each side of the end of RAM at 0x80800000.
  const std::vector<uint8_t> block = exchange(command('P', {0x807FFFFC, 0x80800004}));
  ASSERT_EQ(block.size(), 9u);
  // A block arrives in memory order, so the word is decoded with the board's byte order, not with
  // le32().
  EXPECT_EQ(loadValue(block.data(), 4, big()), 0x01020304u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 4, block.end() - 1), std::vector<uint8_t>(4, 0xFF));
}

TEST_P(MonitorCore, KusegAccessesGoThroughTheTlb) {
  // Entry 3: virtual 0x00400000 (even page) -> physical 0x00100000, valid.
  const uint32_t entryHi = 0x00400000;
  // Frame 0x100 << 6 is 0x4000, and with the flags 0x401A. D stays clear on purpose, for the write
  // below.
  const uint32_t entryLo0 = (0x00100000 >> 12) << 6 | 0x2 /*V*/ | 0x18 /*C=3*/;
  const uint32_t entryLo1 = 0;
  // The command carries both EntryLo words first, EntryHi as the fourth word and the entry number
  // last.
  ASSERT_EQ(exchange(command(0x07, {entryLo0, entryLo1, 0, entryHi, 3})), std::vector<uint8_t>{kAck});
  const std::vector<uint8_t> entry = exchange(command(0x06, {3}));
  ASSERT_EQ(entry.size(), 17u);
  EXPECT_EQ(le32(entry, 0), entryLo0);
  // The mask leaves out the ASID bits and compares the page-pair number.
  EXPECT_EQ(le32(entry, 12) & 0xFFFFE000, entryHi);

  // Clean (D clear) pages still take the host's writes: breakpoints go there.
  writeWords(0x00400010, {0xCAFEF00D});
  // Reading through kseg0 shows that the mapped write reached physical 0x00100010.
  EXPECT_EQ(le32(exchange(command('B', {0x80100010})), 0), 0xCAFEF00Du);
  EXPECT_EQ(le32(exchange(command('B', {0x00400010})), 0), 0xCAFEF00Du);
  // The odd page of the pair is invalid.
  EXPECT_EQ(le32(exchange(command('B', {0x00401000})), 0), 0xFFFFFFFFu);
}

TEST_P(MonitorCore, FillsRepeatTheUnitAndEndWithAZeroByte) {
  EXPECT_EQ(exchange(command('T', {0x80004000, 0x80004010, 0xA1B2C3D4})), std::vector<uint8_t>{0});
  // From 0x10 up to, but not including, 0x16: three halfwords.
  EXPECT_EQ(exchange(command('S', {0x80004011, 0x80004016, 0xBEEF})), std::vector<uint8_t>{0});
  EXPECT_EQ(exchange(command('R', {0x80004017, 0x80004018, 0x5A})), std::vector<uint8_t>{0});
  // Covers the three fills, which lie next to each other apart from the byte at 0x16.
  uint8_t bytes[0x18];
  memory_.readBlock(0x4000, bytes, sizeof bytes);
  for (int i = 0; i < 16; i += 4) EXPECT_EQ(loadValue(bytes + i, 4, big()), 0xA1B2C3D4u);
  EXPECT_EQ(loadValue(bytes + 0x10, 2, big()), 0xBEEFu);  // aligned down to 0x...10
  EXPECT_EQ(loadValue(bytes + 0x14, 2, big()), 0xBEEFu);
  // Zero shows that neither the halfword fill nor the byte fill next to it spilled over.
  EXPECT_EQ(bytes[0x16], 0);  // the end rounds down
  EXPECT_EQ(bytes[0x17], 0x5A);

  // A long fill reports progress with non-zero bytes before the final 0.
  const std::vector<uint8_t> answer = exchange(command('R', {0x80100000, 0x80500000, 0x77}));
  ASSERT_GT(answer.size(), 1u);
  EXPECT_EQ(answer.back(), 0);
  // A zero byte ends the answer, so a zero among the progress bytes would make the host stop
  // listening early.
  for (size_t i = 0; i + 1 < answer.size(); ++i) EXPECT_NE(answer[i], 0);
  // The last byte of the 4 MB range, just below its exclusive end.
  EXPECT_EQ(memory_.read8(0x4FFFFF), 0x77);
}

// ---------------------------------------------------------------- registers

TEST_P(MonitorCore, GeneralRegistersAreSignExtendedAndKeepTheir64BitValueWhenUnchanged) {
  // The upper half is not the sign extension of the lower one, so a careless write-back would
  // destroy it.
  cpu_.setGpr(9, 0x123456789ABCDEF0);
  cpu_.setHi(0x0000000100000002);
  std::vector<uint32_t> gprs = readGprs();
  EXPECT_EQ(gprs[0], 0u);
  EXPECT_EQ(gprs[9], 0x9ABCDEF0u);
  // Slot 33 is HI and slot 34 is LO, behind the 32 general registers.
  EXPECT_EQ(gprs[33], 2u);

  gprs[8] = 0x80000000;
  gprs[31] = 0x7FFFFFFF;
  gprs[34] = 0xFFFFFFFE;
  gprs[0] = 0x1234;  // r0 stays zero
  // The frame carries all slots, changed or not. Slot 9 returns 0x9ABCDEF0; extending that blindly
  // would turn the register into 0xFFFFFFFF9ABCDEF0.
  writeGprs(gprs);
  EXPECT_EQ(cpu_.gpr(0), 0u);
  EXPECT_EQ(cpu_.gpr(8), 0xFFFFFFFF80000000u);
  EXPECT_EQ(cpu_.gpr(31), 0x7FFFFFFFu);
  EXPECT_EQ(cpu_.lo(), 0xFFFFFFFFFFFFFFFEu);
  // An unchanged low word leaves the full 64-bit value in place; the same holds for HI below.
  EXPECT_EQ(cpu_.gpr(9), 0x123456789ABCDEF0u);
  EXPECT_EQ(cpu_.hi(), 0x0000000100000002u);
  EXPECT_EQ(readGprs()[kPcSlot], 0xA0010000u);  // the reset PC
  EXPECT_EQ(readGprs()[29], 0xA007FFF0u);
}

TEST_P(MonitorCore, Cp0ReadsTwentyFiveRegistersAndWritesTwentyOne) {
  const std::vector<uint8_t> answer = exchange(command('r'));
  ASSERT_EQ(answer.size(), 4u * 25 + 1);
  EXPECT_EQ(answer.back(), kAck);
  const std::vector<uint32_t> values = le32s(answer, 25);
  // The index is a position in the answer, not a register number: PRId is register 15 but value
  // 14.
  EXPECT_EQ(values[14], uint32_t(cpu_.cp0(cp0::PRId)));
  EXPECT_EQ(values[15], uint32_t(cpu_.cp0(cp0::Config)));
  EXPECT_EQ(values[24], uint32_t(cpu_.cp0(cp0::ErrorEPC)));
  EXPECT_EQ((values[15] >> 15) & 1, big() ? 1u : 0u);  // Config.BE

  // Write order: 0, 2-6, 9-14, 16-20, 26, 28-30. Change EntryHi and EPC only.
  const uint8_t order[] = {0, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 26, 28, 29, 30};
  std::vector<uint32_t> frame;
  // Starting from the current values makes the write change nothing except the two words replaced
  // below.
  for (uint8_t reg : order) frame.push_back(uint32_t(cpu_.cp0(reg)));
  // Positions in `order`: index 7 is register 10, index 11 is register 14.
  frame[7] = 0x00402000;   // EntryHi
  frame[11] = 0x80012344;  // EPC
  EXPECT_EQ(exchange(command('a', frame)), std::vector<uint8_t>{kAck});
  EXPECT_EQ(uint32_t(cpu_.cp0(cp0::EntryHi)), 0x00402000u);
  // The 32-bit word from the host is sign-extended into the 64-bit EPC.
  EXPECT_EQ(cpu_.cp0(cp0::EPC), 0xFFFFFFFF80012344u);
}

TEST_P(MonitorCore, FpuGroupsMoveThroughTheSaveAreaInTargetOrder) {
  const std::vector<uint8_t> address = exchange(command('8'));
  ASSERT_EQ(address.size(), 4u);  // no ack
  // The area is ordinary target memory: the host reads and writes it with block commands, and the
  // two group commands copy between it and the FPU.
  const uint32_t area = le32(address, 0);

  cpu_.setFpr(16, 0x400921FB54442D18);  // pi
  cpu_.setFpr(30, 0x3FF0000000000000);
  cpu_.setFcr31(0x01000003);
  // Group 1 is F16 to F30, even registers only: eight doubles, then FCR31 at offset 64, 68 bytes
  // in all.
  EXPECT_EQ(exchange({'9', 1}), std::vector<uint8_t>{kAck});
  std::vector<uint8_t> saved = exchange(command('P', {area, area + 68}));
  ASSERT_EQ(saved.size(), 69u);
  EXPECT_EQ(loadValue(saved.data(), 8, big()), 0x400921FB54442D18u);
  // F30 is the eighth double: (30 - 16) / 2 * 8 = 56.
  EXPECT_EQ(loadValue(saved.data() + 56, 8, big()), 0x3FF0000000000000u);
  EXPECT_EQ(loadValue(saved.data() + 64, 4, big()), 0x01000003u);

  // Load group 0 (F0 .. F14) from bytes the host put there.
  uint8_t value[8];
  storeValue(value, 8, 0xC000000000000000, big());
  // The second slot of the area, which belongs to F2 when group 0 is loaded.
  std::vector<uint8_t> write = command('Q', {area + 8, area + 16});
  write.insert(write.end(), value, value + 8);
  EXPECT_EQ(exchange(write), std::vector<uint8_t>{kAck});
  EXPECT_EQ(exchange({';', 0}), std::vector<uint8_t>{kAck});
  EXPECT_EQ(cpu_.fpr(2), 0xC000000000000000u);
}

// ---------------------------------------------------------------- running

TEST_P(MonitorCore, StopsReportTheirByteThePcAndTheCauseAndLeaveTheProgramsRegisters) {
  // `pc` is where the program can be restarted: for a stop in a delay slot that is the branch,
  // with `delaySlot` expected in Cause.
  struct Case {
    const char* name;
    std::vector<uint32_t> code;
    uint8_t stopByte;
    uint32_t pc;
    uint32_t excCode;
    bool delaySlot;
  };
  const Case cases[] = {
      {"BREAK", {mips::kNop, mips::kBreak}, 0xFF, kCode + 4, 9, false},
      {"BREAK in a delay slot", {mips::kNop, mips::kBranchAhead, mips::kBreak}, 0xFF, kCode + 4, 9, true},
      {"TLB refill, no handler", {mips::kLoadT0FromKuseg}, 0xFD, kCode, 2, false},
      {"TLB refill in a delay slot", {mips::kBranchAhead, mips::kLoadT0FromKuseg}, 0xFD, kCode, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Marks k0 and k1, which exception code customarily overwrites, and EPC, to check that a stop
    // leaves the program's own values.
    cpu_.setGpr(26, 0x1111);
    cpu_.setGpr(27, 0x2222);
    cpu_.setCp0Raw(cp0::EPC, 0x80000444);
    // Taken before the run; entering the monitor must not show up in Status, for example as a set
    // EXL bit.
    const uint64_t status = cpu_.cp0(cp0::Status);
    writeWords(kCode, c.code);
    go(kCode);
    EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{c.stopByte});
    EXPECT_FALSE(monitor_.targetRunning());
    // Two commands sent together, each answered with its own ack, before the registers are read.
    EXPECT_EQ(exchange(command('U') + command('w')), (std::vector<uint8_t>{kAck, kAck}));
    EXPECT_EQ(readGprs()[kPcSlot], c.pc);
    // ExcCode is bits 2 to 6 of Cause; bit 31, checked next, marks a delay slot.
    EXPECT_EQ((cause() >> 2) & 0x1F, c.excCode);
    EXPECT_EQ(cause() >> 31, c.delaySlot ? 1u : 0u);
    EXPECT_EQ(cpu_.gpr(26), 0x1111u);
    EXPECT_EQ(cpu_.gpr(27), 0x2222u);
    // The stop address appears in the PC slot only; EPC still belongs to the program.
    EXPECT_EQ(uint32_t(cpu_.cp0(cp0::EPC)), 0x80000444u);
    EXPECT_EQ(cpu_.cp0(cp0::Status), status);
  }
}

TEST_P(MonitorCore, AnExceptionGoesToAHandlerTheProgramInstalled) {
  // The refill handler at 0x80000000 is a BREAK of its own.
  writeWords(0x80000000, {mips::kNop, mips::kBreak});
  writeWords(kCode, {mips::kLoadT0FromKuseg});
  go(kCode);
  // 0xFF rather than 0xFD: the refill itself went to the handler, and what stops the run is the
  // handler's BREAK.
  EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  EXPECT_EQ(readGprs()[kPcSlot], 0x80000004u);
  // The program took this exception, so EPC really names the load, unlike after a stop the monitor
  // handles itself.
  EXPECT_EQ(uint32_t(cpu_.cp0(cp0::EPC)), kCode);
}

TEST_P(MonitorCore, BreakSignalStopsAnEndlessLoopAtARestartableInstruction) {
  // The NOP fills the branch's delay slot.
  writeWords(kCode, {mips::kIncrementT0, mips::kBranchBack1, mips::kNop});
  go(kCode);
  for (int i = 0; i < 5; ++i) monitor_.service();
  EXPECT_TRUE(monitor_.takeOutput().empty());
  monitor_.breakSignal();
  EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  const uint32_t pc = readGprs()[kPcSlot];
  // kCode + 8 is ruled out: resuming in the delay slot would lose the branch and run on past the
  // loop.
  EXPECT_TRUE(pc == kCode || pc == kCode + 4) << std::hex << pc;
  EXPECT_GT(cpu_.gpr(8), 0u);

  // One stop byte per run: later break signals are ignored.
  monitor_.breakSignal();
  // The run has already reported its stop, so a second byte here would be taken for the answer to
  // the host's next command.
  EXPECT_TRUE(runUntilAnswer(3).empty());

  // And the loop goes on from there.
  const uint64_t count = cpu_.gpr(8);
  go(pc);
  monitor_.service();
  monitor_.breakSignal();
  EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  EXPECT_GT(cpu_.gpr(8), count);
}

TEST_P(MonitorCore, BreakSignalStopShowsAnInterruptAndGivesTheProgramItsCauseBack) {
  // Sys is code 8, so the word is 0x80000020.
  const uint32_t programCause = 0x80000000 | 8 << 2;  // Sys, in a delay slot
  cpu_.setCp0Raw(cp0::Cause, programCause);
  writeWords(kCode, {mips::kBranchSelf, mips::kNop});
  go(kCode);
  monitor_.service();
  monitor_.breakSignal();
  ASSERT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  // The mask covers the delay-slot bit and ExcCode; zero in both reads as an interrupt.
  EXPECT_EQ(cause() & 0x8000007C, 0u);
  go(kCode);
  // Resuming puts back the Cause that the stop had replaced for the host's eyes.
  EXPECT_EQ(cause(), programCause);
}

TEST_P(MonitorCore, BreakSignalBeforeABreakStopIsReportedGivesFe) {
  writeWords(kCode, {mips::kBreak});
  go(kCode);
  monitor_.service();  // the slice meets the BREAK
  // The BREAK has been met but its byte not yet collected, so the signal still changes the report
  // from 0xFF to 0xFE.
  monitor_.breakSignal();
  EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFE});
  EXPECT_EQ(readGprs()[kPcSlot], kCode);
}

TEST_P(MonitorCore, ProbeOrEndOfConversationWhileRunningHaltSilently) {
  writeWords(kCode, {mips::kBranchSelf, mips::kNop});
  go(kCode);
  monitor_.service();
  // Just the echo: a stop byte in front of it would spoil the host's probe.
  EXPECT_EQ(exchange({0xAA}), std::vector<uint8_t>{0xAA});
  EXPECT_FALSE(monitor_.targetRunning());
  EXPECT_EQ(readGprs()[kPcSlot], kCode);

  go(kCode);
  monitor_.service();
  EXPECT_TRUE(exchange({'{'}).empty());
  EXPECT_FALSE(monitor_.targetRunning());
  // No late stop byte follows either, even when time is given to the monitor.
  EXPECT_TRUE(runUntilAnswer(3).empty());
}

TEST_P(MonitorCore, CodeWrittenByTheHostIsWhatRunsNext) {
  writeWords(kCode, {mips::kBreak, mips::kBreak});
  go(kCode);
  EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  // Replaces only the first BREAK, which has already run once. If the CPU kept the old
  // instruction, the next run would stop at kCode again instead of at the second word.
  writeWords(kCode, {mips::kNop});
  go(kCode);
  EXPECT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  EXPECT_EQ(readGprs()[kPcSlot], kCode + 4);
}

TEST_P(MonitorCore, CountIsFrozenWhileStopped) {
  writeWords(kCode, {mips::kIncrementT0, mips::kBranchBack1, mips::kNop});
  go(kCode);
  for (int i = 0; i < 3; ++i) monitor_.service();
  monitor_.breakSignal();
  ASSERT_EQ(runUntilAnswer(), std::vector<uint8_t>{0xFF});
  const uint32_t count = le32(exchange(command('r')), 4 * 8);  // Count is the 9th value
  // Moves the clock while the program is stopped; Count must not follow it.
  now_ += 5000;
  EXPECT_EQ(le32(exchange(command('r')), 4 * 8), count);
  // A counter that had not moved during the run would pass the comparison above without proving
  // anything.
  EXPECT_NE(count, 0u);
}

// ---------------------------------------------------------------- time

TEST_P(MonitorCore, APartialCommandIsDroppedAfterThreeHundredMilliseconds) {
  // Within the time-out the command completes.
  monitor_.receive(std::vector<uint8_t>{'B', 0x00});
  // One millisecond short of the limit.
  now_ += 299;
  monitor_.service();
  // These bytes complete the address 0x80001000; the answer is a word and its ack.
  EXPECT_EQ(exchange({0x10, 0x00, 0x80}).size(), 5u);

  // After it, the next 0xAA is a probe again, not an address byte.
  monitor_.receive(std::vector<uint8_t>{'B', 0x00, 0x10});
  // Exactly 300 ms is already too late.
  now_ += 300;
  monitor_.service();
  EXPECT_EQ(exchange({0xAA}), std::vector<uint8_t>{0xAA});

  // The same without a service call in between.
  monitor_.receive(std::vector<uint8_t>{'E', 0x00});
  now_ += 301;
  // receive() has to notice the elapsed time itself, or 0xAA would be taken as the second address
  // byte.
  EXPECT_EQ(exchange({0xAA}), std::vector<uint8_t>{0xAA});
}

TEST_P(MonitorCore, BlockWriteDataInPiecesAndANextCommandInTheSameRead) {
  std::vector<uint8_t> write = command('Q', {0x80003000, 0x80003000 + 300});
  for (int i = 0; i < 300; ++i) write.push_back(uint8_t(i * 5));
  const std::vector<uint8_t> read = command('B', {0x80003000});
  // The write is 9 bytes of command and 300 of data. The pieces take 109, 150 and the last 50, and
  // the read command follows in the same delivery.
  std::vector<uint8_t> last(write.begin() + 259, write.end());
  last.insert(last.end(), read.begin(), read.end());
  monitor_.receive(std::span<const uint8_t>(write.data(), 109));
  monitor_.receive(std::span<const uint8_t>(write.data() + 109, 150));
  const std::vector<uint8_t> answer = exchange(last);
  ASSERT_EQ(answer.size(), 6u);  // the write's ack, then the word and its ack
  EXPECT_EQ(answer[0], kAck);
  // Skips the write's ack and puts the word together low byte first.
  const uint32_t word = answer[1] | answer[2] << 8 | answer[3] << 16 | uint32_t(answer[4]) << 24;
  // The first four data bytes are 0, 5, 10 and 15, at rising addresses on both boards.
  EXPECT_EQ(word, big() ? 0x00050A0Fu : 0x0F0A0500u);
}

TEST_P(MonitorCore, ABlockWriteCutShortIsDroppedAfterThreeHundredMilliseconds) {
  std::vector<uint8_t> write = command('Q', {0x80003000, 0x80003000 + 300});
  // A third of the promised data; the monitor is still waiting for 200 bytes.
  write.insert(write.end(), 100, 0x11);
  monitor_.receive(write);
  now_ += 300;
  // The echo alone: the probe is not swallowed as data, and the abandoned write gets no ack.
  EXPECT_EQ(exchange({0xAA}), std::vector<uint8_t>{0xAA});
}

TEST_P(MonitorCore, AnswerLatencyHoldsAnswersBack) {
  // The latency is an option given at construction, so the test builds a board of its own. Its
  // clock is the same now_.
  PhysicalMemory memory(big());
  memory.addRegion(0, kRamSize);
  Cpu cpu(memory, big());
  MonitorOptions options;
  options.answerLatencyMs = 50;
  Monitor slow(
      cpu, memory, [this] { return now_; }, options);
  slow.reset();

  slow.receive(0xAA);
  EXPECT_TRUE(slow.takeOutput().empty());
  // The deadline is a point on the clock, not a remaining time.
  EXPECT_EQ(slow.nextDeadline(), now_ + 50);
  now_ += 50;
  EXPECT_EQ(slow.takeOutput(), std::vector<uint8_t>{0xAA});
  // With the answer collected nothing is pending, so there is no deadline to wait for.
  EXPECT_FALSE(slow.nextDeadline().has_value());
}

TEST_P(MonitorCore, UnknownBytesBetweenCommandsAreIgnored) {
  EXPECT_TRUE(exchange({0xF0, 0x01, 'Z'}).empty());
  EXPECT_EQ(exchange({0xAA}), std::vector<uint8_t>{0xAA});
}

TEST_P(MonitorCore, RandomBytesNeverBreakTheMonitor) {
  // Fixed seeds make a failing sequence repeatable, with a different one for each byte order.
  std::mt19937 random(GetParam() ? 4300 : 4301);
  for (int i = 0; i < 20000; ++i) {
    monitor_.receive(uint8_t(random()));
    // Serving only now and then lets commands pile up across several bytes, and the clock steps of
    // 0 to 49 ms let some partial commands expire.
    if (i % 16 == 0) {
      monitor_.service();
      monitor_.takeOutput();
      now_ += random() % 50;
    }
  }
  // Whatever state that left, a pause and a probe bring the host back.
  now_ += 1000;
  // The pause is longer than the 300 ms limit, so a half-received command is dropped; output left
  // over is thrown away so that the echo stands alone.
  monitor_.service();
  monitor_.takeOutput();
  EXPECT_EQ(exchange({0xAA}), std::vector<uint8_t>{0xAA});
  // The random bytes may have started the target; the probe must have halted it.
  EXPECT_FALSE(monitor_.targetRunning());
}

}  // namespace
}  // namespace board
